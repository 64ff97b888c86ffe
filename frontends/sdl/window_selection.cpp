#include "frontends/sdl/window_selection.hpp"

namespace frontends {

IncomingText::Step IncomingText::whole(int format, std::string_view bytes)
{
    add(format, bytes);
    return failed() ? Step::failed : Step::done;
}

IncomingText::Step IncomingText::incremental(std::uint64_t lower_bound_bytes)
{
    if (lower_bound_bytes > limit_bytes_)
        fail("larger than " + std::to_string(limit_bytes_ >> 20) + " MiB");
    return Step::more;
}

IncomingText::Step IncomingText::piece(int format, std::string_view bytes)
{
    if (bytes.empty())
        return failed() ? Step::failed : Step::done;
    if (!failed())
        add(format, bytes);
    return Step::more;
}

void IncomingText::add(int format, std::string_view bytes)
{
    // Text comes in bytes; an owner that sends 16- or 32-bit units sent
    // something else, whatever the type says.
    if (format != 8 && !bytes.empty())
        fail("its owner sent no text");
    else if (bytes.size() > limit_bytes_ - text_.size())
        fail("larger than " + std::to_string(limit_bytes_ >> 20) + " MiB");
    else
        text_.append(bytes);
}

void IncomingText::fail(std::string reason)
{
    reason_ = std::move(reason);
    text_.clear();
    text_.shrink_to_fit();
}

SelectionAnswer answer_for(SelectionTarget target, bool owned)
{
    // Once another client owns the selection, a late request would get a
    // text that is no longer the clipboard's.
    if (!owned)
        return SelectionAnswer::refused;
    switch (target) {
    case SelectionTarget::targets:
        return SelectionAnswer::target_list;
    case SelectionTarget::utf8_text:
        return SelectionAnswer::text;
    case SelectionTarget::multiple:
        return SelectionAnswer::each_pair;
    case SelectionTarget::other:
        break;
    }
    return SelectionAnswer::refused;
}

}  // namespace frontends
