/*
 * Builds either a GtkEntry or a GtkTextView in a scrolled window, chosen once by
 * options.multiLine, and sends text, limits and signals to whichever exists: entry_ is set only
 * for a single line, buffer_ only for several. Text goes in and out as CP949. SetText converts to
 * UTF-8 and drops carriage returns, and GetText converts back, writing each multi-line break as
 * "\r\n". Both insert-text handlers ask FittingBytes how much of an insertion stays under
 * byteLimit_, measured in those CP949 bytes; insertions made inside a ProgramChange scope pass
 * whole.
 */
#include "platform/gtk/GtkControlEdit.h"

#include <cstring>

#include "Lib/util/Cp949.h"

namespace platform {

namespace {

GtkWidget* NewEdit(bool multiLine)
{
    // For a single line the entry is the control's widget; otherwise it is the scroller, and the
    // view has to be fetched as its child.
    if (!multiLine)
        return gtk_entry_new();
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    // Lines wrap, so no horizontal bar is needed; the vertical one shows only when the text is
    // taller than the view.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    gtk_container_add(GTK_CONTAINER(scroller), view);
    return scroller;
}

// The bytes a UTF-8 text takes as the program reads it: CP949, and in a multi-line edit every line break
// as "\r\n".
std::size_t Cp949Bytes(const char* utf8, std::size_t length, bool multiLine)
{
    std::size_t bytes = 0;
    // Multi-line "a\r\nb" counts 'a' 1, '\r' 0 and '\n' 2, 'b' 1: 4 bytes, the size GetText would
    // return.
    for (const char* c = utf8; c < utf8 + length; c = g_utf8_next_char(c)) {
        // The '\r' is skipped because GetText drops it and counts the following '\n' as two bytes.
        if (multiLine && *c == '\r')
            continue;
        if (multiLine && *c == '\n')
            bytes += 2;
        else
            bytes += util::Cp949::FromUtf8Lossy(std::string_view(c, g_utf8_next_char(c) - c)).size();
    }
    return bytes;
}

std::string WithoutCr(std::string text)
{
    std::erase(text, '\r');
    return text;
}

}  // namespace

GtkControlEdit::GtkControlEdit(const Site& site, const Rect& bounds, const ControlOptions& options)
    : GtkControl(site, ControlKind::Edit, NewEdit(options.multiLine)),
      multiLine_(options.multiLine),
      byteLimit_(options.byteLimit)
{
    GtkWidget* input = Widget();
    if (multiLine_) {
        // Widget() is the scroller here, and its only child is the text view.
        input = gtk_bin_get_child(GTK_BIN(Widget()));
        GtkTextView* view = GTK_TEXT_VIEW(input);
        buffer_ = gtk_text_view_get_buffer(view);
        gtk_text_view_set_editable(view, !options.readOnly);
        gtk_text_view_set_cursor_visible(view, !options.readOnly);
        gtk_text_view_set_justification(view, JustificationOf(options.align));
        Hold(input);
        // A text buffer is not an editable, so the multi-line limit is held on the buffer's own
        // insert-text signal.
        Connect(buffer_, "insert-text", G_CALLBACK(&GtkControlEdit::OnBufferInsert), this);
        Connect(buffer_, "changed", G_CALLBACK(&GtkControlEdit::OnChanged), this);
    } else {
        entry_ = GTK_ENTRY(input);
        // The entry's own minimum width would push it past its rectangle.
        gtk_entry_set_width_chars(entry_, 0);
        gtk_editable_set_editable(GTK_EDITABLE(entry_), !options.readOnly);
        gtk_entry_set_visibility(entry_, !options.password);
        gtk_entry_set_alignment(entry_, XAlignOf(options.align));
        Connect(entry_, "insert-text", G_CALLBACK(&GtkControlEdit::OnEntryInsert), this);
        Connect(entry_, "changed", G_CALLBACK(&GtkControlEdit::OnChanged), this);
        Connect(entry_, "activate", G_CALLBACK(&GtkControlEdit::OnActivate), this);
    }
    Connect(input, "focus-in-event", G_CALLBACK(&GtkControlEdit::OnFocusIn), this);
    Connect(input, "button-press-event", G_CALLBACK(&GtkControlEdit::OnButtonPress), this);
    // This runs after the handlers are connected, but under ProgramChange, so FittingBytes lets
    // the whole initial text in even past byteLimit_.
    SetText(options.text);
    Place(bounds, options, input, input);
}

bool GtkControlEdit::SetText(const std::string& cp949)
{
    const ProgramChange change(*this);
    // Dropping '\r' turns the program's "\r\n" into the single '\n' the widget uses; GetText
    // expands it again.
    const std::string utf8 = WithoutCr(util::Cp949::ToUtf8Lossy(cp949));
    if (multiLine_)
        gtk_text_buffer_set_text(buffer_, utf8.c_str(), -1);
    else
        gtk_entry_set_text(entry_, utf8.c_str());
    return true;
}

std::string GtkControlEdit::GetText() const
{
    std::string text = util::Cp949::FromUtf8Lossy(Utf8Text());
    if (!multiLine_)
        return text;
    std::string crLf;
    crLf.reserve(text.size());
    // Carriage returns are removed before expansion, so a pasted "\r\n" is not doubled: "x\ny"
    // becomes "x\r\ny".
    for (const char c : WithoutCr(std::move(text))) {
        if (c == '\n')
            crLf += '\r';
        crLf += c;
    }
    return crLf;
}

bool GtkControlEdit::SetByteLimit(std::size_t bytes)
{
    // The new limit applies only to later insertions; text already longer stays. Zero means no
    // limit.
    byteLimit_ = bytes;
    return true;
}

std::string GtkControlEdit::Utf8Text() const
{
    if (!multiLine_)
        return gtk_entry_get_text(entry_);
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer_, &start, &end);
    // The text is copied and freed because gtk_text_buffer_get_text returns a string the caller
    // must release with g_free.
    gchar* text = gtk_text_buffer_get_text(buffer_, &start, &end, TRUE);
    std::string copy = text;
    g_free(text);
    return copy;
}

std::size_t GtkControlEdit::FittingBytes(const char* text, std::size_t length) const
{
    // Zero means no limit, and text set by the program is never cut.
    if (byteLimit_ == 0 || IsProgramChange())
        return length;
    const std::string current = Utf8Text();
    std::size_t used = Cp949Bytes(current.data(), current.size(), multiLine_);
    const char* end = text;
    // With a limit of 10, 9 bytes used and "ab" inserted, 'a' brings the count to 10 and fits,
    // while 'b' would make 11, so 1 byte is kept.
    while (end < text + length) {
        const char* next = g_utf8_next_char(end);
        const std::size_t bytes = Cp949Bytes(end, static_cast<std::size_t>(next - end), multiLine_);
        if (used + bytes > byteLimit_)
            break;
        used += bytes;
        end = next;
    }
    // The count is in UTF-8 bytes of the insertion and always ends on a character boundary.
    return static_cast<std::size_t>(end - text);
}

// Stopping the insertion and inserting the part that fits instead is how GTK lets a handler change what is
// inserted; the shorter insertion comes back here and passes.
void GtkControlEdit::OnEntryInsert(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer self)
{
    const auto& edit = *static_cast<const GtkControlEdit*>(self);
    // A negative length means the text ends at its terminating NUL.
    const std::size_t whole = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    const std::size_t fitting = edit.FittingBytes(text, whole);
    if (fitting == whole)
        return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    // The bell sounds whenever anything is cut, even if part of the text still goes in.
    gtk_widget_error_bell(GTK_WIDGET(editable));
    // When nothing fits, the insertion is simply dropped.
    if (fitting > 0)
        gtk_editable_insert_text(editable, text, static_cast<gint>(fitting), position);
}

void GtkControlEdit::OnBufferInsert(GtkTextBuffer* buffer, GtkTextIter* location, gchar* text, gint length,
                                    gpointer self)
{
    const auto& edit = *static_cast<const GtkControlEdit*>(self);
    const std::size_t whole = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    const std::size_t fitting = edit.FittingBytes(text, whole);
    if (fitting == whole)
        return;
    g_signal_stop_emission_by_name(buffer, "insert-text");
    // The buffer is not a widget, so the bell rings on the control's widget.
    gtk_widget_error_bell(edit.Widget());
    if (fitting > 0)
        gtk_text_buffer_insert(buffer, location, text, static_cast<gint>(fitting));
}

// The entry and the buffer both send "changed" here, so the sender is taken as a plain pointer.
void GtkControlEdit::OnChanged(gpointer, gpointer self)
{
    static_cast<const GtkControlEdit*>(self)->Command(kEnChange);
}

gboolean GtkControlEdit::OnFocusIn(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<const GtkControlEdit*>(self)->Command(kEnSetFocus);
    // FALSE lets GTK go on with the event, so focusing still works as usual.
    return FALSE;
}

gboolean GtkControlEdit::OnButtonPress(GtkWidget*, GdkEvent*, gpointer self)
{
    static_cast<const GtkControlEdit*>(self)->Command(kEnClick);
    // FALSE lets GTK go on handling the press, so caret placement and selection still happen.
    return FALSE;
}

bool GtkControlEdit::SetCaretPosition(int characters)
{
    if (multiLine_) {
        GtkTextIter at;
        // The offset counts characters of the widget's UTF-8 text, not CP949 bytes.
        gtk_text_buffer_get_iter_at_offset(buffer_, &at, characters);
        gtk_text_buffer_place_cursor(buffer_, &at);
    } else {
        gtk_editable_set_position(GTK_EDITABLE(entry_), characters);
    }
    return true;
}

void GtkControlEdit::OnActivate(GtkEntry*, gpointer self)
{
    // "activate" is connected only for the single-line entry, so the Enter key reaches ReturnKey
    // only there.
    static_cast<const GtkControlEdit*>(self)->ReturnKey();
}

}  // namespace platform
