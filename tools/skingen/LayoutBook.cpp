/*
 * Finds a window's layout by asking the main, panel and dialog layout sets in turn; the first set
 * that knows the window number supplies it, and a number none knows throws.
 */
#include "tools/skingen/LayoutBook.h"

#include <stdexcept>
#include <string>

#include "tools/skingen/DialogLayouts.h"
#include "tools/skingen/MainLayouts.h"
#include "tools/skingen/PanelLayouts.h"

WindowLayout LayoutBook::For(int window, const Palette& palette)
{
    if (auto layout = MainLayouts::For(window, palette)) {
        return std::move(*layout);
    }
    if (auto layout = PanelLayouts::For(window, palette)) {
        return std::move(*layout);
    }
    if (auto layout = DialogLayouts::For(window, palette)) {
        return std::move(*layout);
    }
    throw std::runtime_error("no layout for window " + std::to_string(window));
}
