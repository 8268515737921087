#pragma once

#include <cairo.h>

// The twelve chat emoticons, in the order of the picker's elements and of the chat pages' "em/NN.png": 방긋,
// 실망, 으으, 잠, 오우, 버럭, 깔깔, 통곡, 사랑, 선물, 커피, 약속. They keep their own colours in every skin.
class EmoticonPainter {
public:
    static constexpr int kCount = 12;

    // Centred on cx, cy in a square of the given side; an index outside 0..11 draws nothing.
    static void Draw(cairo_t* cr, int index, double cx, double cy, double side);
};
