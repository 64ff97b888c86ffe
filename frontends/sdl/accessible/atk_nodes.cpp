/*
 * Answers what ATK asks of a node: its children, states, extents, typed text and table cells. The
 * functions in the unnamed namespace fill ATK's class and interface tables, and the G_DEFINE_TYPE
 * macros tie those tables to one base type and three types derived from it. Each answer starts
 * from the Node behind the ATK object; text, table size and window geometry are read from its Tree
 * at the time of asking, not kept here. make_node must therefore give a node its tree before such
 * a question can reach it.
 */
#include "frontends/sdl/accessible/atk_nodes.hpp"

#include "frontends/sdl/accessible/atk_tree.hpp"

#include <glib.h>

#include <cstring>

namespace frontends::accessible {
namespace {

// GObject wants the parent's class structure first; the node type adds no slots of its own.
struct NodeClass {
    AtkObjectClass parent_class;
};

// The screen's picture in the desktop's pixels.
struct Box {
    int x, y, width, height;
};

// Scales a node's place from the 640 x 480 screen to desktop pixels. The application has no
// extents, and the frame takes the window's own.
Box desktop_box(const Node* node)
{
    const Geometry& g = node->tree->geometry();
    if (node->no_place)
        return {0, 0, 0, 0};
    if (node->whole_window)
        return {g.window_x, g.window_y, g.window_width, g.window_height};
    // Through the scaling, whatever it is: full screen, fit or whole multiples.
    const Place& p = node->place;
    // Both edges are scaled and the width taken between them, so neighbours meet in spite of the
    // integer division. With a picture 1000 wide, x 8 and width 8 give edges 12 and 25, a width of
    // 13, and the next cell starts at 25; scaling the width alone would give 12 and leave a gap.
    const int left = g.picture_x + p.x * g.picture_width / 640;
    const int top = g.picture_y + p.y * g.picture_height / 480;
    const int right = g.picture_x + (p.x + p.width) * g.picture_width / 640;
    const int bottom = g.picture_y + (p.y + p.height) * g.picture_height / 480;
    return {left, top, right - left, bottom - top};
}

// --- AtkObject -------------------------------------------------------------

gint node_get_n_children(AtkObject* object) { return node_of(object)->child_count; }

AtkObject* node_ref_child(AtkObject* object, gint i)
{
    const Node* node = node_of(object);
    // child_count may be smaller than the array behind it: the table's covers the rows in use
    // only, so this test also hides the cells of unused rows.
    if (i < 0 || i >= node->child_count)
        return nullptr;
    // The caller gets a reference of its own and must release it.
    return ATK_OBJECT(g_object_ref(node->children[i]));
}

gint node_get_index_in_parent(AtkObject* object) { return node_of(object)->index; }

// Declared here for the class setup and defined after the type macros, because it needs the parent
// class pointer they create.
AtkStateSet* node_ref_state_set(AtkObject* object);

const gchar* node_get_object_locale(AtkObject* object) { return node_of(object)->locale; }

AtkAttributeSet* node_get_attributes(AtkObject* object)
{
    // Orca and others read the toolkit off the objects as well.
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    // Name and value are duplicated because whoever receives the set frees both strings along with
    // it.
    attribute->name = g_strdup("toolkit");
    attribute->value = g_strdup("catalogue");
    (void)object;
    return g_slist_prepend(nullptr, attribute);
}

// --- AtkComponent ----------------------------------------------------------

void node_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                      AtkCoordType coords)
{
    Node* node = node_of(ATK_OBJECT(component));
    Box box = desktop_box(node);
    // The box starts in desktop pixels, so screen coordinates need no change. For the window, its
    // origin is taken off: x 116 in a window at 100 becomes 16.
    if (coords == ATK_XY_WINDOW) {
        box.x -= node->tree->geometry().window_x;
        box.y -= node->tree->geometry().window_y;
    } else if (coords == ATK_XY_PARENT) {
        AtkObject* parent = atk_object_get_parent(ATK_OBJECT(component));
        if (parent && ATK_IS_COMPONENT(parent)) {
            // The application's box is all zeros, so the frame keeps its desktop position even
            // when asked relative to its parent.
            const Box around = desktop_box(node_of(parent));
            box.x -= around.x;
            box.y -= around.y;
        }
    }
    *x = box.x;
    *y = box.y;
    *width = box.width;
    *height = box.height;
}

AtkLayer node_get_layer(AtkComponent* component)
{
    return node_of(ATK_OBJECT(component))->whole_window ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void node_component_init(AtkComponentIface* iface)
{
    // Slots left unset here keep ATK's defaults.
    iface->get_extents = node_get_extents;
    iface->get_layer = node_get_layer;
}

// --- AtkText, of the line being typed ----------------------------------------

const std::string& typed(AtkText* text) { return node_of(ATK_OBJECT(text))->tree->typed(); }

// ATK counts characters, while the line is UTF-8: two Cyrillic letters are four bytes but count as
// 2.
gint character_count(AtkText* text)
{
    const std::string& line = typed(text);
    return static_cast<gint>(g_utf8_strlen(line.data(), static_cast<gssize>(line.size())));
}

// Cuts characters from start up to, but not including, end, into a new string the caller frees. A
// negative end means the end of the line.
gchar* substring(AtkText* text, gint start, gint end)
{
    const gint count = character_count(text);
    // The end is clamped first, then the start against it, so g_utf8_substring never gets an
    // offset outside the line. For a line of 5, (3, -1) gives the last two characters, and (9, -1)
    // becomes (5, 5), an empty string.
    if (end < 0 || end > count)
        end = count;
    if (start < 0)
        start = 0;
    if (start > end)
        start = end;
    return g_utf8_substring(typed(text).c_str(), start, end);
}

gchar* text_get_text(AtkText* text, gint start, gint end) { return substring(text, start, end); }

gunichar text_get_character_at_offset(AtkText* text, gint offset)
{
    // The check must come first, as g_utf8_offset_to_pointer does not stop at the end of the
    // string. The caret's own offset, one past the last character, gives 0 as well.
    if (offset < 0 || offset >= character_count(text))
        return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(typed(text).c_str(), offset));
}

gint text_get_character_count(AtkText* text) { return character_count(text); }

// The caret is reported at the end of the line, whatever was typed.
gint text_get_caret_offset(AtkText* text) { return character_count(text); }

// A character alone; anything larger is the whole line, which is one word
// or sentence as much as a line here.
gchar* text_get_string_at_offset(AtkText* text, gint offset, AtkTextGranularity granularity,
                                 gint* start, gint* end)
{
    const gint count = character_count(text);
    // In a line of 5, offset 4 gives the range 4 to 5, and offset 5, where the caret is, gives 5
    // to 5 and an empty string. Offsets outside the line are pulled to its nearer end.
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        *start = offset < 0 ? 0 : (offset > count ? count : offset);
        *end = *start < count ? *start + 1 : count;
    } else {
        *start = 0;
        *end = count;
    }
    return substring(text, *start, *end);
}

gchar* text_get_text_at_offset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                               gint* end)
{
    // The older form of the same question: a character boundary maps to a character, and every
    // other boundary to the whole line.
    return text_get_string_at_offset(text, offset,
                                     boundary == ATK_TEXT_BOUNDARY_CHAR
                                         ? ATK_TEXT_GRANULARITY_CHAR
                                         : ATK_TEXT_GRANULARITY_LINE,
                                     start, end);
}

void text_get_character_extents(AtkText* text, gint offset, gint* x, gint* y, gint* width,
                                gint* height, AtkCoordType coords)
{
    // The character's own cell on the screen, placed as the node is.
    Node* node = node_of(ATK_OBJECT(text));
    // The node's place is swapped for the character's while node_get_extents does the scaling and
    // the choice of coordinates, then put back. This holds only because nodes are used on one
    // thread: another reader would see the character's place as the whole node's.
    const Place whole = node->place;
    // A negative offset must become 0 before the cast, which would turn it into a huge number.
    node->place = typed_character_place(offset < 0 ? 0 : static_cast<std::size_t>(offset));
    node_get_extents(ATK_COMPONENT(text), x, y, width, height, coords);
    node->place = whole;
}

// The language is the one attribute the text has, and it is the same over the whole line, so runs
// and defaults share this. The caller frees the set.
AtkAttributeSet* language_attribute(AtkText* text)
{
    auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    attribute->name = g_strdup(atk_text_attribute_get_name(ATK_TEXT_ATTR_LANGUAGE));
    attribute->value = g_strdup(node_of(ATK_OBJECT(text))->locale);
    return g_slist_prepend(nullptr, attribute);
}

AtkAttributeSet* text_get_run_attributes(AtkText* text, gint offset, gint* start, gint* end)
{
    (void)offset;
    *start = 0;
    *end = character_count(text);
    // Whatever the offset, the answer is a single run from 0 to the end of the line.
    return language_attribute(text);
}

AtkAttributeSet* text_get_default_attributes(AtkText* text) { return language_attribute(text); }

gint text_get_n_selections(AtkText*) { return 0; }

void node_text_init(AtkTextIface* iface)
{
    iface->get_text = text_get_text;
    iface->get_character_at_offset = text_get_character_at_offset;
    iface->get_character_count = text_get_character_count;
    iface->get_caret_offset = text_get_caret_offset;
    iface->get_string_at_offset = text_get_string_at_offset;
    iface->get_text_at_offset = text_get_text_at_offset;
    iface->get_character_extents = text_get_character_extents;
    iface->get_run_attributes = text_get_run_attributes;
    iface->get_default_attributes = text_get_default_attributes;
    iface->get_n_selections = text_get_n_selections;
}

// --- AtkTable ----------------------------------------------------------------

Tree* tree_of(AtkTable* table) { return node_of(ATK_OBJECT(table))->tree; }

gint table_get_n_rows(AtkTable* table) { return static_cast<gint>(tree_of(table)->rows()); }
gint table_get_n_columns(AtkTable*) { return static_cast<gint>(columns); }

// Tests against the rows in use, not max_rows: cells beyond them exist as objects but must not be
// handed out.
bool inside(AtkTable* table, gint row, gint column)
{
    return row >= 0 && column >= 0 && row < table_get_n_rows(table) &&
           column < static_cast<gint>(columns);
}

AtkObject* table_ref_at(AtkTable* table, gint row, gint column)
{
    if (!inside(table, row, column))
        return nullptr;
    // The tree keeps its own reference to the cell; the one added here is the caller's.
    return ATK_OBJECT(g_object_ref(tree_of(table)->cell(static_cast<std::size_t>(row),
                                                        static_cast<std::size_t>(column))));
}

// The children: the headers first, then the cells row by row.
gint table_get_index_at(AtkTable* table, gint row, gint column)
{
    if (!inside(table, row, column))
        return -1;
    // The added row is the headers': row 0, column 2 is child 6 * 1 + 2 = 8.
    return static_cast<gint>(columns) * (row + 1) + column;
}

gint table_get_row_at_index(AtkTable* table, gint index)
{
    // The reverse of table_get_index_at: child 8 gives 8 / 6 - 1 = 0. Headers, children 0 to 5,
    // come out as -1, as do negative indexes and rows not in use.
    const gint row = index / static_cast<gint>(columns) - 1;
    return row >= 0 && row < table_get_n_rows(table) ? row : -1;
}

gint table_get_column_at_index(AtkTable* table, gint index)
{
    // Headers have no column by this question either. The first test also keeps negative indexes
    // away from the remainder below.
    if (index < static_cast<gint>(columns) || table_get_row_at_index(table, index) < 0)
        return -1;
    return index % static_cast<gint>(columns);
}

AtkObject* table_get_column_header(AtkTable* table, gint column)
{
    if (column < 0 || column >= static_cast<gint>(columns))
        return nullptr;
    return tree_of(table)->header(static_cast<std::size_t>(column));  // not a new reference
}

const gchar* table_get_column_description(AtkTable* table, gint column)
{
    AtkObject* header = table_get_column_header(table, column);
    // The string belongs to the header object and must not be freed by the caller.
    return header ? atk_object_get_name(header) : nullptr;
}

// No cell spans others, so each covers one column and one row wherever it is.
gint table_get_column_extent_at(AtkTable*, gint, gint) { return 1; }
gint table_get_row_extent_at(AtkTable*, gint, gint) { return 1; }

void node_table_init(AtkTableIface* iface)
{
    iface->ref_at = table_ref_at;
    iface->get_index_at = table_get_index_at;
    iface->get_row_at_index = table_get_row_at_index;
    iface->get_column_at_index = table_get_column_at_index;
    iface->get_n_rows = table_get_n_rows;
    iface->get_n_columns = table_get_n_columns;
    iface->get_column_header = table_get_column_header;
    iface->get_column_description = table_get_column_description;
    iface->get_column_extent_at = table_get_column_extent_at;
    iface->get_row_extent_at = table_get_row_extent_at;
}

// AtkWindow has only signals (activate, deactivate, ...), which the tree sends.
void node_window_init(AtkWindowIface*) {}

}  // namespace
}  // namespace frontends::accessible

// GObject's type macros want plain names at file scope.
using CatalogueNode = frontends::accessible::Node;
using CatalogueNodeClass = frontends::accessible::NodeClass;
// The derived types add no fields: everything is kept in the Node at their start, so node_of and
// the base's functions work on each of them unchanged.
struct CatalogueTextNode {
    CatalogueNode parent;
};
struct CatalogueTextNodeClass {
    CatalogueNodeClass parent_class;
};
struct CatalogueTableNode {
    CatalogueNode parent;
};
struct CatalogueTableNodeClass {
    CatalogueNodeClass parent_class;
};
struct CatalogueWindowNode {
    CatalogueNode parent;
};
struct CatalogueWindowNodeClass {
    CatalogueNodeClass parent_class;
};

// Each macro defines the type's get_type function, which registers it on first use, and its parent
// class pointer. The text, table and window types derive from the node type and so have Component
// too. The init and class_init functions the macros declare follow below under the names they
// expect.
G_DEFINE_TYPE_WITH_CODE(CatalogueNode, catalogue_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT,
                                              frontends::accessible::node_component_init))
G_DEFINE_TYPE_WITH_CODE(CatalogueTextNode, catalogue_text_node, catalogue_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, frontends::accessible::node_text_init))
G_DEFINE_TYPE_WITH_CODE(CatalogueTableNode, catalogue_table_node, catalogue_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TABLE,
                                              frontends::accessible::node_table_init))
G_DEFINE_TYPE_WITH_CODE(CatalogueWindowNode, catalogue_window_node, catalogue_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW,
                                              frontends::accessible::node_window_init))

static void catalogue_node_init(CatalogueNode* node)
{
    // Runs inside g_object_new, for derived types as well, before make_node can set the tree. The
    // index of -1 stands until the tree places the node.
    node->tree = nullptr;
    node->index = -1;
    node->states = 0;
    node->place = {};
    node->whole_window = false;
    node->no_place = false;
    // A pointer to a constant string, which the node does not own and never frees.
    node->locale = "en";
    node->children = nullptr;
    node->child_count = 0;
}

static void catalogue_node_class_init(CatalogueNodeClass* klass)
{
    // The derived classes start as copies of this one, so these slots serve them too and their own
    // class_init has nothing to do.
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = frontends::accessible::node_get_n_children;
    atk->ref_child = frontends::accessible::node_ref_child;
    atk->get_index_in_parent = frontends::accessible::node_get_index_in_parent;
    atk->ref_state_set = frontends::accessible::node_ref_state_set;
    atk->get_object_locale = frontends::accessible::node_get_object_locale;
    atk->get_attributes = frontends::accessible::node_get_attributes;
}

// Empty, but the type macros refer to these by name and would not link without them.
static void catalogue_text_node_init(CatalogueTextNode*) {}
static void catalogue_text_node_class_init(CatalogueTextNodeClass*) {}
static void catalogue_table_node_init(CatalogueTableNode*) {}
static void catalogue_table_node_class_init(CatalogueTableNodeClass*) {}
static void catalogue_window_node_init(CatalogueWindowNode*) {}
static void catalogue_window_node_class_init(CatalogueWindowNodeClass*) {}

namespace frontends::accessible {
namespace {

AtkStateSet* node_ref_state_set(AtkObject* object)
{
    // The base makes the set, with whatever states it adds itself; the node's bits go on top. The
    // caller owns the result.
    AtkStateSet* set = ATK_OBJECT_CLASS(catalogue_node_parent_class)->ref_state_set(object);
    const std::uint64_t states = node_of(object)->states;
    // Bit n stands for the state numbered n: a mask of 5 adds states 0 and 2.
    for (int state = 0; state < 64; ++state)
        if (states & (std::uint64_t{1} << state))
            atk_state_set_add_state(set, static_cast<AtkStateType>(state));
    return set;
}

}  // namespace

Node* node_of(AtkObject* object)
{
    // The check passes for all four kinds, since the other three derive from the node type. An
    // object of a foreign type must not be given here.
    return G_TYPE_CHECK_INSTANCE_CAST(object, catalogue_node_get_type(), Node);
}

AtkObject* make_node(NodeKind kind, AtkRole role, Tree* tree)
{
    GType type = catalogue_node_get_type();
    if (kind == NodeKind::text)
        type = catalogue_text_node_get_type();
    else if (kind == NodeKind::table)
        type = catalogue_table_node_get_type();
    else if (kind == NodeKind::window)
        type = catalogue_window_node_get_type();
    auto* object = ATK_OBJECT(g_object_new(type, nullptr));
    // Only the tree and the role are set here; parent, index, place and states are left to the
    // caller.
    node_of(object)->tree = tree;
    atk_object_set_role(object, role);
    return object;
}

void set_state(AtkObject* object, AtkStateType state, bool on, bool tell)
{
    Node* node = node_of(object);
    // One bit for each state, so the state's number must be below 64.
    const std::uint64_t bit = std::uint64_t{1} << state;
    // An unchanged state ends here, so setting it again sends no second event.
    if (((node->states & bit) != 0) == on)
        return;
    // Stored before it is told, so that a listener asking for the states at once gets the new
    // ones.
    node->states = on ? node->states | bit : node->states & ~bit;
    if (tell)
        atk_object_notify_state_change(object, state, on);
}

}  // namespace frontends::accessible
