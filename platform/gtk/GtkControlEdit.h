#pragma once

#include <string>

#include "platform/gtk/GtkControl.h"

namespace platform {

// A single-line edit (GtkEntry) or a multi-line one (GtkTextView in a scrolled window). The byte limit is
// held on insertion: what the user types or pastes keeps only the characters that fit in CP949.
class GtkControlEdit final : public GtkControl {
public:
    GtkControlEdit(const Site& site, const Rect& bounds, const ControlOptions& options);

    bool SetText(const std::string& cp949) override;
    std::string GetText() const override;
    bool SetByteLimit(std::size_t bytes) override;
    bool SetCaretPosition(int characters) override;

private:
    static void OnEntryInsert(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer self);
    static void OnBufferInsert(GtkTextBuffer* buffer, GtkTextIter* location, gchar* text, gint length,
                               gpointer self);
    static void OnChanged(gpointer instance, gpointer self);
    static gboolean OnFocusIn(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean OnButtonPress(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void OnActivate(GtkEntry* entry, gpointer self);

    // The UTF-8 text as the widget holds it.
    std::string Utf8Text() const;
    // How many bytes of the UTF-8 insertion fit under the limit; all of them when there is none.
    std::size_t FittingBytes(const char* text, std::size_t length) const;

    const bool multiLine_;
    GtkEntry* entry_ = nullptr;
    GtkTextBuffer* buffer_ = nullptr;
    std::size_t byteLimit_;
};

}  // namespace platform
