#pragma once

#include <string>
#include <vector>

#include "platform/gtk/GtkControl.h"

namespace platform {

// A report-style list view with single selection: a GtkTreeView over a GtkListStore in a scrolled window. The
// store's first column holds the row's icon, shown in front of the first text column.
class GtkControlListView final : public GtkControl {
public:
    GtkControlListView(const Site& site, const Rect& bounds, const ControlOptions& options);
    ~GtkControlListView() override;

    bool Clear() override;
    int GetCount() const override { return static_cast<int>(rows_.size()); }
    bool SetSelection(int index) override;
    int GetSelection() const override;
    int AddColumn(const std::string& title, int width) override;
    bool SetImageList(const std::vector<ControlImage>& images) override;
    int InsertRow(int row, const std::vector<std::string>& cells, int image) override;
    bool SetCell(int row, int column, const std::string& cp949) override;
    std::string GetCell(int row, int column) const override;
    bool SetRowImage(int row, int image) override;
    int GetRowImage(int row) const override;
    bool DeleteRow(int row) override;
    bool EnsureVisible(int row) override;

private:
    // The program's own bytes, which a round trip through UTF-8 could change, and the row's image index.
    struct Row {
        std::vector<std::string> cells;
        int image = -1;
    };

    static void OnSelectionChanged(GtkTreeSelection* selection, gpointer self);
    static void OnGrabFocus(GtkWidget* view, gpointer self);
    static void OnFocusGrabbed(GtkWidget* view, gpointer self);
    static gboolean MaySelect(GtkTreeSelection* selection, GtkTreeModel* model, GtkTreePath* path,
                              gboolean selected, gpointer self);
    static void OnEventAfter(GtkWidget* view, GdkEvent* event, gpointer self);

    bool IsRow(int row) const { return row >= 0 && row < GetCount(); }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    GtkTreeIter Iter(int row) const;
    GdkPixbuf* Image(int image) const;
    // Writes the mirrored row into the store.
    void Fill(GtkListStore* store, GtkTreeIter* iter, const Row& row) const;
    // A store with one text column per column of the view, filled from the mirrored rows.
    void Rebuild();
    // After a change by the program, what the user changes next is measured against the new selection.
    void Settle() { lastSelection_ = GetSelection(); }

    GtkTreeView* view_;
    GtkTreeSelection* selection_;
    GtkListStore* store_ = nullptr;
    std::vector<GtkTreeViewColumn*> columns_;
    std::vector<GdkPixbuf*> images_;
    std::vector<Row> rows_;
    int lastSelection_ = -1;
    // The button release that ends a double click is no click of its own.
    bool endingDoubleClick_ = false;
    // GTK selects the first row of a list that takes the focus; the program's lists only show where the
    // focus is.
    bool takingFocus_ = false;
};

}  // namespace platform
