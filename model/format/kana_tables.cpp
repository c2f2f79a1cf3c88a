#include "model/format/kana_tables.h"

#include <array>

namespace kana {

namespace {

constexpr unsigned kFirst = 0x8140;
constexpr unsigned kLast = 0x8396; // ヶ

using ReverseTable = std::array<HalfForm, kLast - kFirst + 1>;

constexpr void set(ReverseTable &t, unsigned code, unsigned char base, unsigned char mark = 0) {
    t[code - kFirst] = HalfForm{base, mark};
}

// Built from the forward tables so the two directions cannot drift apart.
// The kana go in first and ASCII last, because ASCII wins where both apply.
constexpr ReverseTable buildReverse() {
    ReverseTable t{};
    for (unsigned c = 0xA1; c <= 0xDF; ++c) {
        unsigned full = kHalfKanaFull[c - 0xA1];
        set(t, full, static_cast<unsigned char>(c));
        if (TakesVoicedMark(static_cast<unsigned char>(c)))
            set(t, full + 1, static_cast<unsigned char>(c), kVoicedMark);
        if (TakesSemiVoicedMark(static_cast<unsigned char>(c)))
            set(t, full + 2, static_cast<unsigned char>(c), kSemiVoicedMark);
    }
    set(t, kKatakanaVu, 0xB3, kVoicedMark); // ヴ: ｳﾞ
    set(t, 0x838E, 0xDC);                   // ヮ: ﾜ
    set(t, 0x8390, 0xB2);                   // ヰ: ｲ
    set(t, 0x8391, 0xB4);                   // ヱ: ｴ
    set(t, 0x8395, 0xB6);                   // ヵ: ｶ
    set(t, 0x8396, 0xB9);                   // ヶ: ｹ
    for (unsigned c = 0x20; c <= 0x7E; ++c)
        set(t, kAsciiFull[c - 0x20], static_cast<unsigned char>(c));
    return t;
}

constexpr ReverseTable kReverse = buildReverse();

static_assert(kReverse[0x8140 - kFirst].base == 0x20, "the full-width space is a space");
static_assert(kReverse[0x834B - kFirst].base == 0xB6 && kReverse[0x834B - kFirst].mark == kVoicedMark,
              "ガ is ｶﾞ");
static_assert(kReverse[0x837C - kFirst].base == 0xCE && kReverse[0x837C - kFirst].mark == kSemiVoicedMark,
              "ポ is ﾎﾟ");

} // namespace

HalfForm FullToHalf(unsigned code) {
    if (code < kFirst || code > kLast)
        return HalfForm{0, 0};
    return kReverse[code - kFirst];
}

} // namespace kana
