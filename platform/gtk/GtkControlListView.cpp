/*
 * Mirrors every row in rows_, holding the program's CP949 cells and image index, and writes their
 * UTF-8 form into a GtkListStore whose column 0 is the icon and whose later columns are the text.
 * A store's column types are fixed when it is made, so AddColumn builds a fresh store through
 * Rebuild, refilled from rows_ and with the selection restored. Program changes to rows or
 * selection run under ProgramChange and end with Settle, so OnSelectionChanged notifies
 * kLvnItemChanged only when the selected row differs from lastSelection_. Clicks on rows become
 * kNmClick and kNmDblClk, and MaySelect refuses selection while takingFocus_ is set.
 */
#include "platform/gtk/GtkControlListView.h"

#include <algorithm>

#include "Lib/util/Cp949.h"

namespace platform {

namespace {

constexpr gint kImageColumn = 0;
// View column n reads store column kFirstTextColumn + n: the first view column reads store column
// 1.
constexpr gint kFirstTextColumn = 1;

GtkWidget* NewScroller()
{
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // Columns have fixed widths that may add up to more than the view, so both scroll bars can
    // appear.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    return scroller;
}

bool IsValid(const ControlImage& image)
{
    // There must be one ARGB value per pixel: a 2x3 image needs exactly 6.
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

GdkPixbuf* NewPixbuf(const ControlImage& image)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < image.height; ++y) {
        // The row stride may be larger than width times four, so each row starts at its own
        // offset.
        guchar* out = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < image.width; ++x) {
            // 0x80FF0000 is written as bytes FF, 00, 00, 80: red, green and blue first, then
            // alpha, as the RGBA pixbuf wants.
            const std::uint32_t argb = image.pixels[static_cast<std::size_t>(y * image.width + x)];
            *out++ = static_cast<guchar>(argb >> 16);
            *out++ = static_cast<guchar>(argb >> 8);
            *out++ = static_cast<guchar>(argb);
            *out++ = static_cast<guchar>(argb >> 24);
        }
    }
    return pixbuf;
}

}  // namespace

GtkControlListView::GtkControlListView(const Site& site, const Rect& bounds, const ControlOptions& options)
    : GtkControl(site, ControlKind::ListView, NewScroller()),
      view_(GTK_TREE_VIEW(gtk_tree_view_new())),
      selection_(gtk_tree_view_get_selection(view_))
{
    // The tree view sits inside the scroller, which is the control's widget.
    gtk_container_add(GTK_CONTAINER(Widget()), GTK_WIDGET(view_));
    Hold(view_);
    gtk_tree_view_set_enable_search(view_, FALSE);
    gtk_tree_selection_set_mode(selection_, GTK_SELECTION_SINGLE);
    gtk_tree_selection_set_select_function(selection_, &GtkControlListView::MaySelect, this, nullptr);
    // The first store, with only the icon column, is made before "changed" is connected.
    Rebuild();
    Connect(selection_, "changed", G_CALLBACK(&GtkControlListView::OnSelectionChanged), this);
    Connect(view_, "event-after", G_CALLBACK(&GtkControlListView::OnEventAfter), this);
    Connect(view_, "grab-focus", G_CALLBACK(&GtkControlListView::OnGrabFocus), this);
    // OnGrabFocus sets takingFocus_ and OnFocusGrabbed clears it; a selection GTK makes while the
    // focus arrives falls between them and MaySelect refuses it.
    Connect(view_, "grab-focus", G_CALLBACK(&GtkControlListView::OnFocusGrabbed), this, true);
    Place(bounds, options, GTK_WIDGET(view_), GTK_WIDGET(view_));
}

GtkControlListView::~GtkControlListView()
{
    // The view holds its own reference to the model; this releases the one Rebuild kept, and the
    // pixbufs NewPixbuf made.
    g_object_unref(store_);
    for (GdkPixbuf* image : images_)
        g_object_unref(image);
}

bool GtkControlListView::Clear()
{
    const ProgramChange change(*this);
    gtk_list_store_clear(store_);
    rows_.clear();
    // After clearing, lastSelection_ becomes -1, so the user's next pick notifies.
    Settle();
    return true;
}

bool GtkControlListView::SetSelection(int index)
{
    if (index < -1 || index >= GetCount())
        return false;
    const ProgramChange change(*this);
    // -1 removes any selection.
    if (index < 0) {
        gtk_tree_selection_unselect_all(selection_);
    } else {
        GtkTreeIter iter = Iter(index);
        gtk_tree_selection_select_iter(selection_, &iter);
    }
    Settle();
    return true;
}

int GtkControlListView::GetSelection() const
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection_, &model, &iter))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    // The store is flat, so a path has one index, which is the row.
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

int GtkControlListView::AddColumn(const std::string& title, int width)
{
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    gtk_tree_view_column_set_title(column, util::Cp949::ToUtf8Lossy(title).c_str());
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    // A width of zero or less becomes 1.
    gtk_tree_view_column_set_fixed_width(column, std::max(width, 1));
    gtk_tree_view_column_set_resizable(column, TRUE);
    // Only the first column gets an icon renderer, which draws the row's icon in front of that
    // column's text.
    if (columns_.empty()) {
        GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
        gtk_tree_view_column_pack_start(column, icon, FALSE);
        gtk_tree_view_column_add_attribute(column, icon, "pixbuf", kImageColumn);
    }
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    gtk_tree_view_column_pack_start(column, text, TRUE);
    // ColumnCount is read before the push, so it is the new column's index: the third column reads
    // store column 3.
    gtk_tree_view_column_add_attribute(column, text, "text", kFirstTextColumn + ColumnCount());
    gtk_tree_view_append_column(view_, column);
    columns_.push_back(column);
    // Each existing row gets an empty cell for the new column before Rebuild copies rows_ into the
    // new store.
    for (Row& row : rows_)
        row.cells.resize(columns_.size());
    Rebuild();
    return ColumnCount() - 1;
}

bool GtkControlListView::SetImageList(const std::vector<ControlImage>& images)
{
    // One invalid image rejects the whole list, and the old images stay.
    if (!std::all_of(images.begin(), images.end(), &IsValid))
        return false;
    for (GdkPixbuf* image : images_)
        g_object_unref(image);
    images_.clear();
    for (const ControlImage& image : images)
        images_.push_back(NewPixbuf(image));
    for (int row = 0; row < GetCount(); ++row) {
        GtkTreeIter iter = Iter(row);
        // Rows keep their image index; an index past the new list shows no icon.
        gtk_list_store_set(store_, &iter, kImageColumn, Image(rows_[static_cast<std::size_t>(row)].image), -1);
    }
    return true;
}

int GtkControlListView::InsertRow(int row, const std::vector<std::string>& cells, int image)
{
    // -1 means no image; an index past the image list is kept and shows nothing until the list is
    // long enough.
    if (image < -1)
        return -1;
    // An out-of-range row appends: with three rows, -1 or 5 inserts at 3.
    const int at = IsRow(row) ? row : GetCount();
    Row inserted{cells, image};
    // Extra cells are dropped and missing ones left empty, so every row has one cell per column.
    inserted.cells.resize(columns_.size());
    const ProgramChange change(*this);
    GtkTreeIter iter;
    gtk_list_store_insert(store_, &iter, at);
    Fill(store_, &iter, inserted);
    // rows_ and the store stay in the same order, so an index means the same row in both.
    rows_.insert(rows_.begin() + at, std::move(inserted));
    Settle();
    return at;
}

bool GtkControlListView::SetCell(int row, int column, const std::string& cp949)
{
    if (!IsRow(row) || column < 0 || column >= ColumnCount())
        return false;
    rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = cp949;
    GtkTreeIter iter = Iter(row);
    gtk_list_store_set(store_, &iter, kFirstTextColumn + column, util::Cp949::ToUtf8Lossy(cp949).c_str(), -1);
    return true;
}

std::string GtkControlListView::GetCell(int row, int column) const
{
    if (!IsRow(row) || column < 0 || column >= ColumnCount())
        return {};
    return rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

bool GtkControlListView::SetRowImage(int row, int image)
{
    if (!IsRow(row) || image < -1)
        return false;
    rows_[static_cast<std::size_t>(row)].image = image;
    GtkTreeIter iter = Iter(row);
    gtk_list_store_set(store_, &iter, kImageColumn, Image(image), -1);
    return true;
}

int GtkControlListView::GetRowImage(int row) const
{
    return IsRow(row) ? rows_[static_cast<std::size_t>(row)].image : -1;
}

bool GtkControlListView::DeleteRow(int row)
{
    if (!IsRow(row))
        return false;
    const ProgramChange change(*this);
    GtkTreeIter iter = Iter(row);
    // The store row is removed before the mirror; Settle then reads whatever selection remains.
    gtk_list_store_remove(store_, &iter);
    rows_.erase(rows_.begin() + row);
    Settle();
    return true;
}

bool GtkControlListView::EnsureVisible(int row)
{
    if (!IsRow(row))
        return false;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    // FALSE for use_align scrolls only as far as needed to bring the row into view.
    gtk_tree_view_scroll_to_cell(view_, path, nullptr, FALSE, 0.0F, 0.0F);
    gtk_tree_path_free(path);
    return true;
}

GtkTreeIter GtkControlListView::Iter(int row) const
{
    GtkTreeIter iter;
    // Callers check the row first; the store has no parent rows, hence nullptr.
    gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &iter, nullptr, row);
    return iter;
}

GdkPixbuf* GtkControlListView::Image(int image) const
{
    // -1 or an index past the list gives null, an empty icon cell.
    return image >= 0 && image < static_cast<int>(images_.size()) ? images_[static_cast<std::size_t>(image)]
                                                                     : nullptr;
}

void GtkControlListView::Fill(GtkListStore* store, GtkTreeIter* iter, const Row& row) const
{
    gtk_list_store_set(store, iter, kImageColumn, Image(row.image), -1);
    for (std::size_t column = 0; column < row.cells.size(); ++column) {
        gtk_list_store_set(store, iter, kFirstTextColumn + static_cast<gint>(column),
                           util::Cp949::ToUtf8Lossy(row.cells[column]).c_str(), -1);
    }
}

// GtkListStore fixes its columns when made, so a new column of the view needs a new store.
void GtkControlListView::Rebuild()
{
    const ProgramChange change(*this);
    // The selection is read from the old store before the swap, since the new one starts with
    // nothing selected.
    const int selected = store_ != nullptr ? GetSelection() : -1;
    std::vector<GType> types{GDK_TYPE_PIXBUF};
    types.insert(types.end(), columns_.size(), G_TYPE_STRING);
    GtkListStore* store = gtk_list_store_newv(static_cast<gint>(types.size()), types.data());
    for (const Row& row : rows_) {
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        Fill(store, &iter, row);
    }
    // The new model is set before the old store is released, so the view never shows a freed
    // store.
    gtk_tree_view_set_model(view_, GTK_TREE_MODEL(store));
    if (store_ != nullptr)
        g_object_unref(store_);
    store_ = store;
    // Rows keep their order, so the old index selects the same row.
    if (selected >= 0) {
        GtkTreeIter iter = Iter(selected);
        gtk_tree_selection_select_iter(selection_, &iter);
    }
    Settle();
}

void GtkControlListView::OnSelectionChanged(GtkTreeSelection*, gpointer self)
{
    auto& list = *static_cast<GtkControlListView*>(self);
    const int selected = list.GetSelection();
    // GTK may report a change that changed nothing.
    if (selected == list.lastSelection_)
        return;
    list.lastSelection_ = selected;
    list.Notify(kLvnItemChanged);
}

void GtkControlListView::OnGrabFocus(GtkWidget*, gpointer self)
{
    static_cast<GtkControlListView*>(self)->takingFocus_ = true;
}

void GtkControlListView::OnFocusGrabbed(GtkWidget*, gpointer self)
{
    static_cast<GtkControlListView*>(self)->takingFocus_ = false;
}

gboolean GtkControlListView::MaySelect(GtkTreeSelection*, GtkTreeModel*, GtkTreePath*, gboolean, gpointer self)
{
    // Returning FALSE refuses the selection.
    return !static_cast<const GtkControlListView*>(self)->takingFocus_;
}

void GtkControlListView::OnEventAfter(GtkWidget* view, GdkEvent* event, gpointer self)
{
    if (event->type != GDK_BUTTON_RELEASE && event->type != GDK_2BUTTON_PRESS)
        return;
    // Only the primary button on the bin window counts, which holds the rows and not the column
    // headers.
    if (event->button.button != GDK_BUTTON_PRIMARY ||
        event->button.window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view)))
        return;
    auto& list = *static_cast<GtkControlListView*>(self);
    if (event->type == GDK_2BUTTON_PRESS) {
        // A double click arrives as press, release, press, double-press, release: the first
        // release gives kNmClick, the double-press gives kNmDblClk, and the last release is
        // swallowed here.
        list.endingDoubleClick_ = true;
        list.Notify(kNmDblClk);
        return;
    }
    if (list.endingDoubleClick_) {
        list.endingDoubleClick_ = false;
        return;
    }
    list.Notify(kNmClick);
}

}  // namespace platform
