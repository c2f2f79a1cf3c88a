#pragma once
// The sixteen named colours offered by the colour combo boxes, the format
// toolbar's colour menu and the colour commands (entry i is the colour of
// command ID_COLOR_BLACK + i). Names are Shift-JIS, as all stored text.
#include "platform/win_types.h"

#include <array>

struct NamedColor {
    COLORREF crColor; // 0x00BBGGRR
    char szName[20];  // Shift-JIS, NUL-terminated, at most 16 bytes of text
};

inline constexpr int kNamedColorCount = 16;

// 黒 茶色 緑 オリーブ 紺 紫 青緑 灰色 銀色 赤 黄緑 黄 青 赤紫 水色 白
inline constexpr std::array<NamedColor, kNamedColorCount> kNamedColors = {{
    {0x000000, "\x8d\x95"},
    {0x000080, "\x92\x83\x90\x46"},
    {0x008000, "\x97\xce"},
    {0x008080, "\x83\x49\x83\x8a\x81\x5b\x83\x75"},
    {0x800000, "\x8d\xae"},
    {0x800080, "\x8e\x87"},
    {0x808000, "\x90\xc2\x97\xce"},
    {0x808080, "\x8a\x44\x90\x46"},
    {0xC0C0C0, "\x8b\xe2\x90\x46"},
    {0x0000FF, "\x90\xd4"},
    {0x00FF00, "\x89\xa9\x97\xce"},
    {0x00FFFF, "\x89\xa9"},
    {0xFF0000, "\x90\xc2"},
    {0xFF00FF, "\x90\xd4\x8e\x87"},
    {0xFFFF00, "\x90\x85\x90\x46"},
    {0xFFFFFF, "\x94\x92"},
}};

// Index of the first entry with this colour, or -1.
constexpr int FindNamedColor(COLORREF cr) {
    for (int i = 0; i < kNamedColorCount; ++i)
        if (kNamedColors[i].crColor == cr)
            return i;
    return -1;
}
