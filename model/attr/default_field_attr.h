#pragma once
// Where fields drawn by hand take their starting attributes from: the
// application's default record (kept in the settings file). The application
// hands its record over once at start-up with SetDefaultFieldAttrSource;
// until then, and in tests, the factory record is used.
#include "model/attr/field_attr_rec.h"

// rec must outlive every later call of GetDefaultFieldAttr; null returns to
// the factory record.
void SetDefaultFieldAttrSource(const FieldAttrRec *rec);
const FieldAttrRec &GetDefaultFieldAttr();

// The factory default record: left and centred, line count given, one digit
// and one line, 11-point "ＭＳ ゴシック" in black, no output rules, figure
// line width 1 point.
void MakeFactoryDefaultFieldAttr(FieldAttrRec &rec);
