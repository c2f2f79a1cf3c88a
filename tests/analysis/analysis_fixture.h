#pragma once
// A synthetic form run through the form analysis, with the template and the
// two cell rings the view would hold, for the analysis tests and benchmarks.
#include "model/analysis/auto_field.h"
#include "model/analysis/form_analysis.h"
#include "model/analysis/table_edit.h"
#include "support/synthetic_form.h"

#include <cstring>
#include <vector>

namespace analysistest {

inline RECT PointAt(const RECT &cell) {
    const LONG x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
    return synthetic::Rect(x, y, x, y);
}

class AnalysedForm {
public:
    explicit AnalysedForm(const synthetic::Form &form) : m_form(form) {
        std::memcpy(tmpl.szVersion, "4.03", 5);
        tmpl.nDpi = int16_t(form.dpi());
    }
    ~AnalysedForm() {
        free_outline(&outer);
        free_outline(&inner);
        free_template(&tmpl);
        if (bits)
            GlobalFree(bits);
    }
    AnalysedForm(const AnalysedForm &) = delete;
    AnalysedForm &operator=(const AnalysedForm &) = delete;

    // Copies the picture into the working bits block and runs the analysis.
    AnalysedForm &analyse() {
        if (bits)
            GlobalFree(bits);
        bits = synthetic::GlobalImage(m_form).release();
        ExtractCells(bits, m_form.width(), m_form.height(), m_form.dpi(), &tmpl, &outer, &inner);
        return *this;
    }

    int bytesPerRow() const { return m_form.bytesPerRow(); }
    int height() const { return m_form.height(); }
    int dpi() const { return m_form.dpi(); }

    int create(const RECT &r, CField **field = nullptr, int16_t *index = nullptr) {
        return CreateFieldFromRect(&tmpl, field, index, r, bits, bytesPerRow(), height(), dpi(), outer, &inner);
    }
    int createAt(const RECT &cell, CField **field = nullptr) { return create(PointAt(cell), field); }

    int extend(const RECT &point, int low = -1, int high = -1) {
        CField *f = nullptr;
        int16_t i = -1;
        return ExtendTableFields(&tmpl, &f, &i, point, bits, bytesPerRow(), height(), dpi(), outer, &inner, low,
                                 high);
    }

    // The view's loop over every inner cell that no field covers: first the
    // table extension, then the automatic creation on the cell's centre.
    int createOnAllCells() {
        int made = 0;
        std::vector<RECT> cells;
        for (OutLine *c : OutlineRange(inner))
            cells.push_back(c->rc);
        for (const RECT &c : cells) {
            const RECT p = PointAt(c);
            CField *f = nullptr;
            int16_t i = -1;
            if (FindFieldAtRect(&tmpl, c, &f, &i))
                continue;
            extend(p);
            if (create(p) == FIELD_CREATE_NEW)
                ++made;
        }
        return made;
    }

    std::vector<CField *> fields() const {
        std::vector<CField *> out;
        if (tmpl.pFields)
            for (CField *f = tmpl.pFields->pNext; f != tmpl.pFields; f = f->pNext)
                out.push_back(f);
        return out;
    }
    std::vector<RECT> innerRects() const { return Rects(inner); }
    std::vector<RECT> outerRects() const { return Rects(outer); }
    static std::vector<RECT> Rects(OutLine *ring) {
        std::vector<RECT> out;
        for (OutLine *p : OutlineRange(ring))
            out.push_back(p->rc);
        return out;
    }

    CTmpl tmpl;
    HGLOBAL bits = nullptr;
    OutLine *outer = nullptr;
    OutLine *inner = nullptr;

private:
    synthetic::Form m_form;
};

} // namespace analysistest
