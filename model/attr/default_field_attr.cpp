/*
 * Answers the starting attributes for new fields: the record set as source if there is one,
 * otherwise a factory record built once on first use.
 */
#include "model/attr/default_field_attr.h"

#include "platform/sjis.h"

namespace {

const FieldAttrRec *g_source = nullptr;

const FieldAttrRec &factoryRecord() {
    static const FieldAttrRec rec = [] {
        FieldAttrRec r;
        MakeFactoryDefaultFieldAttr(r);
        return r;
    }();
    return rec;
}

} // namespace

void SetDefaultFieldAttrSource(const FieldAttrRec *rec) { g_source = rec; }

const FieldAttrRec &GetDefaultFieldAttr() { return g_source ? *g_source : factoryRecord(); }

void MakeFactoryDefaultFieldAttr(FieldAttrRec &rec) {
    rec = FieldAttrRec{};
    rec.nAlignH = 0;
    rec.nAlignV = 1;
    rec.wLayout = ATTR_LAYOUT_LINECOUNT;
    rec.nDigits = 1;
    rec.nLines = 1;
    rec.nFontSize = 11;
    rec.crText = 0;
    // 110 is the same 11 points in tenths; change it together with nFontSize.
    rec.lfFont = MakePointLogFont(platform::Sjis("ＭＳ ゴシック").c_str(), 110);
    rec.nLineWidth = 100;
}
