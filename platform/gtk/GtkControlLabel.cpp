/*
 * Shows CP949 text in a wrapping GtkLabel, aligned as the options ask. SetText keeps the program's
 * bytes in text_, so GetText returns them exactly instead of a lossy round trip through UTF-8.
 */
#include "platform/gtk/GtkControlLabel.h"

#include "Lib/util/Cp949.h"

namespace platform {

GtkControlLabel::GtkControlLabel(const Site& site, const Rect& bounds, const ControlOptions& options)
    : GtkControl(site, ControlKind::Label, gtk_label_new(nullptr))
{
    GtkLabel* label = GTK_LABEL(Widget());
    gtk_label_set_line_wrap(label, TRUE);
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(label, XAlignOf(options.align));
    // Text starts at the top of the rectangle whatever its horizontal alignment.
    gtk_label_set_yalign(label, 0.0F);
    gtk_label_set_justify(label, JustificationOf(options.align));
    SetText(options.text);
    Place(bounds, options, Widget(), nullptr);
}

bool GtkControlLabel::SetText(const std::string& cp949)
{
    text_ = cp949;
    gtk_label_set_text(GTK_LABEL(Widget()), util::Cp949::ToUtf8Lossy(cp949).c_str());
    return true;
}

}  // namespace platform
