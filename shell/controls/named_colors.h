#pragma once
// The sixteen named colours of the colour boxes, the colour menu and the
// colour commands (entry i belongs to command ID_COLOR_BLACK + i). Names are
// Shift-JIS bytes, as every stored text of the program.
#include "platform/win_types.h"

#include <array>

struct NamedColor {
    COLORREF crColor; // 0x00BBGGRR
    char szName[20];  // Shift-JIS, NUL-terminated
};

constexpr std::array<NamedColor, 16> kNamedColors{{
    {0x000000, "\x8D\x95"},                         // 黒
    {0x000080, "\x92\x83\x90\x46"},                 // 茶色
    {0x008000, "\x97\xCE"},                         // 緑
    {0x008080, "\x83\x49\x83\x8A\x81\x5B\x83\x75"}, // オリーブ
    {0x800000, "\x8D\xAE"},                         // 紺
    {0x800080, "\x8E\x87"},                         // 紫
    {0x808000, "\x90\xC2\x97\xCE"},                 // 青緑
    {0x808080, "\x8A\x44\x90\x46"},                 // 灰色
    {0xC0C0C0, "\x8B\xE2\x90\x46"},                 // 銀色
    {0x0000FF, "\x90\xD4"},                         // 赤
    {0x00FF00, "\x89\xA9\x97\xCE"},                 // 黄緑
    {0x00FFFF, "\x89\xA9"},                         // 黄
    {0xFF0000, "\x90\xC2"},                         // 青
    {0xFF00FF, "\x90\xD4\x8E\x87"},                 // 赤紫
    {0xFFFF00, "\x90\x85\x90\x46"},                 // 水色
    {0xFFFFFF, "\x94\x92"},                         // 白
}};
