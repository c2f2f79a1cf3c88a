#pragma once
// The form both sides of the command-line printing benchmark draw: 40
// one-line fields at 300 dpi and the strings of each record.
#include "platform/win_types.h"

#include <string>

namespace printbench {

constexpr int kFields = 40;

inline RECT FieldRect(int i) { // i from 0, 300 dpi
    const int col = i % 2, row = i / 2;
    return RECT{200 + col * 1100, 200 + row * 150, 1200 + col * 1100, 300 + row * 150};
}

inline std::string Value(int record, int field) { // UTF-8; field from 1
    static const char *const names[] = {"株式会社ルミナリス", "山田 太郎", "東京都千代田区丸の内1-2-3",
                                        "請求書", "品名：用紙 A4 500枚"};
    if (field % 3 == 0)
        return "\\" + std::to_string(1000 + record * 37 + field * 11);
    return std::string(names[(record + field) % 5]) + std::to_string(record);
}

} // namespace printbench
