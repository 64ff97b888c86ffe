/*
 * Builds the accessible tree once, with cells for the largest table, and then turns each update
 * into new names, states, child counts and ATK signals. The application holds the frame; the frame
 * holds the screen, the prompt, the table and the alert. apply hands the parts that changed to one
 * function each, and the members remember what was last told, so that only differences are sent.
 * The parts depend on each other: the focus follows the message, and the screen's language follows
 * both the prompt and the typed line.
 */
#include "frontends/sdl/accessible/atk_tree.hpp"

#include "frontends/sdl/accessible/atk_nodes.hpp"
#include "frontends/sdl/accessible/screen_places.hpp"
#include "frontends/sdl/accessible/speakable_text.hpp"

namespace frontends::accessible {
namespace {

constexpr char title_plain[] = "catalogue";
constexpr char title_unsaved[] = "catalogue (not saved)";
// The screen's name while no prompt waits: what the keys do.
constexpr char command_keys[] = "N add, D delete, Q Y F sort, S save, X exit";
// In the order of the table's fields, as the index is the column.
constexpr const char* column_names[columns] = {"Num", "Name", "Godn", "Garant", "Proiz",
                                               "Temperature"};

void show(AtkObject* object, bool on, bool tell)
{
    set_state(object, ATK_STATE_VISIBLE, on, tell);
    set_state(object, ATK_STATE_SHOWING, on, tell);
}

// The index must be the node's slot in its parent's children, or the answers for child and index
// in parent would disagree.
void place(AtkObject* object, int index, const Place& where)
{
    Node* node = node_of(object);
    node->index = index;
    node->place = where;
}

// Sets the name only when it differs: each change is an event.
void rename(AtkObject* object, const std::string& name)
{
    // ATK gives null for a name never set, which counts as different.
    const char* now = atk_object_get_name(object);
    if (now && name == now)
        return;
    atk_object_set_name(object, name.c_str());
}

}  // namespace

Tree::Tree()
    : application_(make_node(NodeKind::plain, ATK_ROLE_APPLICATION, this)),
      frame_(make_node(NodeKind::window, ATK_ROLE_FRAME, this)),
      screen_(make_node(NodeKind::text, ATK_ROLE_ENTRY, this)),
      prompt_(make_node(NodeKind::plain, ATK_ROLE_LABEL, this)),
      table_(make_node(NodeKind::table, ATK_ROLE_TABLE, this)),
      alert_(make_node(NodeKind::plain, ATK_ROLE_ALERT, this))
{
    atk_object_set_name(application_, title_plain);
    node_of(application_)->no_place = true;
    node_of(application_)->index = 0;
    application_children_ = {frame_};
    // The node keeps a pointer into the tree's member, not a copy, so that member must stay where
    // it is as long as the node is asked.
    node_of(application_)->children = application_children_.data();
    node_of(application_)->child_count = 1;

    atk_object_set_parent(frame_, application_);
    atk_object_set_name(frame_, title_plain);
    node_of(frame_)->index = 0;
    node_of(frame_)->whole_window = true;
    frame_children_ = {screen_, prompt_, table_, alert_};
    node_of(frame_)->children = frame_children_.data();
    node_of(frame_)->child_count = static_cast<int>(frame_children_.size());
    // States are set without telling while the tree is being built.
    for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_RESIZABLE})
        set_state(frame_, state, true, false);
    show(frame_, true, false);

    for (std::size_t i = 0; i < frame_children_.size(); ++i)
        atk_object_set_parent(frame_children_[i], frame_);
    // The indexes 0 to 3 follow the order of frame_children_ above.
    place(screen_, 0, {0, 0, 640, 480});
    place(prompt_, 1, prompt_place(0));
    place(table_, 2, table_place(0));
    place(alert_, 3, {0, 0, 640, 480});
    atk_object_set_name(screen_, command_keys);
    for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_FOCUSABLE,
                               ATK_STATE_EDITABLE, ATK_STATE_SINGLE_LINE})
        set_state(screen_, state, true, false);
    // The prompt and the alert are not shown yet; they wait for a text of their own.
    show(screen_, true, false);
    show(table_, true, false);
    set_state(alert_, ATK_STATE_FOCUSABLE, true, false);
    atk_object_set_name(table_, "Entries");

    for (std::size_t c = 0; c < columns; ++c) {
        headers_[c] = make_node(NodeKind::plain, ATK_ROLE_TABLE_COLUMN_HEADER, this);
        atk_object_set_parent(headers_[c], table_);
        atk_object_set_name(headers_[c], column_names[c]);
        place(headers_[c], static_cast<int>(c), cell_place(-1, c));
        show(headers_[c], true, false);
        table_children_[c] = headers_[c];
    }
    // All 35 * 6 = 210 cells are made now, so rows coming and going later only change the child
    // count and never create or free objects.
    for (std::size_t r = 0; r < max_rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) {
            AtkObject* cell = make_node(NodeKind::plain, ATK_ROLE_TABLE_CELL, this);
            atk_object_set_parent(cell, table_);
            atk_object_set_name(cell, "");
            // After the six headers: row 1, column 2 is child 6 * 2 + 2 = 14, the same sum as
            // table_get_index_at.
            const std::size_t index = columns * (r + 1) + c;
            place(cell, static_cast<int>(index), cell_place(static_cast<int>(r), c));
            show(cell, true, false);
            cells_[r * columns + c] = cell;
            table_children_[index] = cell;
        }
    node_of(table_)->children = table_children_.data();
    // Only the headers count as children until the first rows arrive.
    node_of(table_)->child_count = static_cast<int>(columns);
}

Tree::~Tree()
{
    // Drops the tree's own references. Each child also holds one on its parent, taken by
    // atk_object_set_parent, so a parent lasts until its last child is gone.
    for (AtkObject* object : cells_)
        g_object_unref(object);
    for (AtkObject* object : headers_)
        g_object_unref(object);
    for (AtkObject* object : frame_children_)
        g_object_unref(object);
    g_object_unref(frame_);
    g_object_unref(application_);
}

AtkObject* Tree::cell(std::size_t row, std::size_t column) const
{
    // There is no range check, and rows not in use are answered too, which apply_table needs for
    // rows just removed. The reference stays the tree's.
    return cells_[row * columns + column];
}

AtkObject* Tree::header(std::size_t column) const { return headers_[column]; }

void Tree::apply(const Texts& texts, unsigned parts)
{
    // The geometry goes first, so that extents asked for during the later signals are already the
    // new ones.
    if (parts & part_geometry)
        geometry_ = texts.geometry;
    if (parts & part_table)
        apply_table(texts);
    if (parts & part_unsaved)
        rename(frame_, texts.unsaved ? title_unsaved : title_plain);
    if (parts & part_prompt)
        apply_prompt(texts);
    if (parts & part_typed)
        apply_typed(texts);
    if (parts & part_message)
        apply_message(texts);
    // After the message, because a message coming or going moves the focus even when the window's
    // own focus stands still.
    if (parts & (part_focus | part_message))
        apply_focus(texts);
}

// The cells' names first, then the rows that came or went, as children.
void Tree::apply_table(const Texts& texts)
{
    for (std::size_t r = 0; r < texts.rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) {
            AtkObject* object = cell(r, c);
            const std::string name = cp866_to_utf8(texts.table[r][c].view());
            // Set before the name, whose change is an event: a listener then finds the matching
            // language.
            node_of(object)->locale = locale_of(name);
            rename(object, name);
        }
    const std::size_t before = rows_;
    rows_ = texts.rows;
    Node* table = node_of(table_);
    table->place = table_place(rows_);
    // The new count stands before the signals go out. Going from 2 rows to 3 raises it from 18 to
    // 24.
    table->child_count = static_cast<int>(columns * (rows_ + 1));
    // At most one of the two loops runs. Dropping the third row reports children 23 down to 18;
    // adding it reports 18 up to 23.
    for (std::size_t r = rows_; r < before; ++r)
        for (std::size_t c = columns; c-- > 0;)
            g_signal_emit_by_name(table_, "children-changed::remove",
                                  static_cast<guint>(columns * (r + 1) + c), cell(r, c));
    for (std::size_t r = before; r < rows_; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            g_signal_emit_by_name(table_, "children-changed::add",
                                  static_cast<guint>(columns * (r + 1) + c), cell(r, c));
}

// The label where the prompt is drawn, and the screen's name, which is what
// a screen reader says of the focused object when it changes.
void Tree::apply_prompt(const Texts& texts)
{
    const std::string prompt = cp866_to_utf8(texts.prompt.view());
    // The size is in code page 866 bytes, one for each character drawn; the UTF-8 string's would
    // be too large for Cyrillic.
    node_of(prompt_)->place = prompt_place(texts.prompt.size);
    node_of(prompt_)->locale = locale_of(prompt);
    rename(prompt_, prompt);
    // Shown after the renaming, so the label already has its new words when it appears.
    show(prompt_, !prompt.empty(), true);
    node_of(screen_)->locale = locale_of(prompt.empty() ? typed_ : prompt);
    rename(screen_, prompt.empty() ? std::string(command_keys) : prompt);
}

// What changed at the end of the line: removed, then inserted, then the caret.
void Tree::apply_typed(const Texts& texts)
{
    const std::string now = cp866_to_utf8(texts.typed.view());
    const TextChange change = text_change(typed_, now);
    // Kept before the signals, as the next difference is taken from it and apply_prompt reads it
    // for the language.
    typed_ = now;
    // An empty line says nothing of the language, so the screen's name decides instead.
    node_of(screen_)->locale = locale_of(typed_.empty() ? atk_object_get_name(screen_) : typed_);
    if (!change.removed.empty())
        g_signal_emit_by_name(screen_, "text-remove", change.at, change.removed_characters,
                              change.removed.c_str());
    if (!change.inserted.empty())
        g_signal_emit_by_name(screen_, "text-insert", change.at, change.inserted_characters,
                              change.inserted.c_str());
    // The caret lands after what was inserted: one character inserted at 2 puts it at 3.
    if (!change.removed.empty() || !change.inserted.empty())
        g_signal_emit_by_name(screen_, "text-caret-moved",
                              change.at + change.inserted_characters);
}

// A message is an alert shown for it. The same words again are news too:
// the name goes empty first, so that the change is heard.
void Tree::apply_message(const Texts& texts)
{
    const std::string message(texts.message.view());
    // The number tells a message given again from one merely copied again.
    const bool again = texts.message_number != message_number_;
    message_number_ = texts.message_number;
    if (message.empty()) {
        message_on_ = false;
        // The alert keeps its old words while hidden; only its states change.
        show(alert_, false, true);
        return;
    }
    node_of(alert_)->locale = locale_of(message);
    // Needed only when the same words already stand: otherwise the new name or the alert's
    // appearing is an event by itself.
    if (again && message_on_ && message == atk_object_get_name(alert_))
        atk_object_set_name(alert_, "");
    rename(alert_, message);
    message_on_ = true;
    show(alert_, true, true);
}

// The frame is active while the window has the keyboard; the focus is then
// on the alert while a message stands, else on the screen.
void Tree::apply_focus(const Texts& texts)
{
    if (texts.focused != focused_) {
        focused_ = texts.focused;
        set_state(frame_, ATK_STATE_ACTIVE, focused_, true);
        g_signal_emit_by_name(frame_, focused_ ? "activate" : "deactivate");
    }
    // Without the keyboard nothing has the focus. message_on_ must be up to date here, which the
    // order in apply sees to.
    AtkObject* target = !focused_ ? nullptr : message_on_ ? alert_ : screen_;
    if (target == focus_)
        return;
    // The old holder loses the state before the new one gains it, so two nodes never have it at
    // once.
    if (focus_)
        set_state(focus_, ATK_STATE_FOCUSED, false, true);
    focus_ = target;
    if (focus_)
        set_state(focus_, ATK_STATE_FOCUSED, true, true);
}

void Tree::announce_focus()
{
    if (!focused_)
        return;
    // Sent directly, since set_state stays silent about a state that is already set. Nothing in
    // the tree changes, so this may be repeated.
    atk_object_notify_state_change(frame_, ATK_STATE_ACTIVE, TRUE);
    g_signal_emit_by_name(frame_, "activate");
    if (focus_)
        atk_object_notify_state_change(focus_, ATK_STATE_FOCUSED, TRUE);
}

}  // namespace frontends::accessible
