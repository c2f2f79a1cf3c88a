#pragma once
// Code page 932 correspondences between single-byte characters (ASCII and
// half-width kana) and their double-byte full-width forms, shared by the
// kana and width conversions.
#include <cstdint>

namespace kana {

constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ
constexpr unsigned kFullVoicedMark = 0x814A;     // ゛
constexpr unsigned kFullSemiVoicedMark = 0x814B; // ゜

constexpr unsigned kHiraganaFirst = 0x829F; // ぁ
constexpr unsigned kHiraganaLast = 0x82F1;  // ん
constexpr unsigned kKatakanaVu = 0x8394;    // ヴ

// clang-format off
// Full-width forms of the half-width kana and signs 0xA1 (｡) to 0xDF (ﾟ).
inline constexpr uint16_t kHalfKanaFull[0xDF - 0xA1 + 1] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145,                         // ｡｢｣､･
    0x8392,                                                         // ｦ
    0x8340, 0x8342, 0x8344, 0x8346, 0x8348,                         // ｧｨｩｪｫ
    0x8383, 0x8385, 0x8387,                                         // ｬｭｮ
    0x8362, 0x815B,                                                 // ｯｰ
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349,                         // ｱｲｳｴｵ
    0x834A, 0x834C, 0x834E, 0x8350, 0x8352,                         // ｶｷｸｹｺ
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C,                         // ｻｼｽｾｿ
    0x835E, 0x8360, 0x8363, 0x8365, 0x8367,                         // ﾀﾁﾂﾃﾄ
    0x8369, 0x836A, 0x836B, 0x836C, 0x836D,                         // ﾅﾆﾇﾈﾉ
    0x836E, 0x8371, 0x8374, 0x8377, 0x837A,                         // ﾊﾋﾌﾍﾎ
    0x837D, 0x837E, 0x8380, 0x8381, 0x8382,                         // ﾏﾐﾑﾒﾓ
    0x8384, 0x8386, 0x8388,                                         // ﾔﾕﾖ
    0x8389, 0x838A, 0x838B, 0x838C, 0x838D,                         // ﾗﾘﾙﾚﾛ
    0x838F, 0x8393,                                                 // ﾜﾝ
    kFullVoicedMark, kFullSemiVoicedMark,                           // ﾞﾟ
};

// Full-width forms of ASCII 0x20 (space) to 0x7E (~).
inline constexpr uint16_t kAsciiFull[0x7E - 0x20 + 1] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, // space ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E, // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, // 0-7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, // @ A-G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, // H-O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, // P-W
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, // X Y Z [ yen ] ^ _
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, // ` a-g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, // h-o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, // p-w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,         // x y z { | } ~
};
// clang-format on

// Full-width form of a single byte, or 0 when it has none.
constexpr unsigned SingleToFull(unsigned char c) {
    if (c >= 0x20 && c <= 0x7E)
        return kAsciiFull[c - 0x20];
    if (c >= 0xA1 && c <= 0xDF)
        return kHalfKanaFull[c - 0xA1];
    return 0;
}

// Half-width kana whose full-width form takes the voiced mark (code + 1):
// ｶ to ﾄ and ﾊ to ﾎ; of these ﾊ to ﾎ also take the semi-voiced mark (+ 2).
constexpr bool TakesVoicedMark(unsigned char c) {
    return (c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE);
}
constexpr bool TakesSemiVoicedMark(unsigned char c) {
    return c >= 0xCA && c <= 0xCE;
}

// The half-width form of a double-byte character: one byte and the mark that
// follows it (0 for none). base is 0 when the character has no half-width form.
struct HalfForm {
    unsigned char base;
    unsigned char mark;
};
HalfForm FullToHalf(unsigned code);

// Katakana <-> hiragana: the two blocks run in step, with 0x837F missing
// from the katakana.
constexpr bool IsConvertibleKatakana(unsigned code) {
    return (code >= 0x8340 && code <= 0x837E) || (code >= 0x8380 && code <= 0x8393);
}
constexpr unsigned KatakanaToHiragana(unsigned code) {
    return code <= 0x837E ? code - 0xA1 : code - 0xA2;
}
constexpr bool IsHiragana(unsigned code) {
    return code >= kHiraganaFirst && code <= kHiraganaLast;
}
constexpr unsigned HiraganaToKatakana(unsigned code) {
    return code <= 0x82DD ? code + 0xA1 : code + 0xA2;
}

} // namespace kana
