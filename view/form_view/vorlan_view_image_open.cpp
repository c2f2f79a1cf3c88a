// Opening a form image: the working image, its cells and the display, and
// the fields made on the detected cells.
#include "view/form_view/vorlan_view.h"

#include "model/analysis/auto_field.h"
#include "model/analysis/form_analysis.h"
#include "model/analysis/table_edit.h"
#include "model/image/box_test.h"
#include "model/image/image_loading.h"
#include "model/image/work_image.h"
#include "model/template/template_access.h"
#include "platform/file_dialog.h"
#include "platform/logfont.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/sjis.h"
#include "platform/temp_files.h"
#include "view/draw/units.h"
#include "view/form_view/view_host.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

const char *const kMsgTooManyFields = "作成できるフィールドは999個までです";
const char *const kMsgNoNewRecord = "新規レコードが作成できません";
const char *const kTitleNewForm = "ルミナリス -新規";
const char *const kTitleEmpty = "ルミナリス";

// Linux file names keep their case: both spellings of each extension.
// The dialog matches the patterns in any case.
const char *const kImageFilter = "画像ﾌｧｲﾙ (*.bmp *.tif *.tiff)";

// Both sides of a field must reach this, so a long but thin strip fails. At 200 dpi a side of 24
// pixels is about 3.05 mm and passes, while 23 pixels is about 2.92 mm and fails.
constexpr double kMinFieldMM = 3.0;

void Tell(const char *text) { platform::AfxMessageBox(QString::fromUtf8(text)); }

std::string LocalPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

// Whether path is one of the program's own work files: a "Temp" file in the
// image-loading "Work" folder. Anything else may be the user's and stays.
bool IsProgramWorkFile(const std::string &path) {
    if (path.empty())
        return false;
    std::error_code ec;
    const std::filesystem::path file(path);
    // rfind with position 0 tests only the start of the name, and case counts: "Temp12.bmp"
    // matches, "MyTemp.bmp" and "temp12.bmp" do not.
    if (file.filename().string().rfind("Temp", 0) != 0)
        return false;
    // Both folders are made canonical so that links and ".." parts do not make one folder look
    // like two. An error on either side answers false, which leaves the file on disk.
    const auto folder = std::filesystem::weakly_canonical(file.parent_path(), ec);
    if (ec)
        return false;
    const auto work = std::filesystem::weakly_canonical(CurrentImageLoadEnvironment().WorkFolder(), ec);
    return !ec && folder == work;
}

// Deletes a work file the view no longer needs, unless it is the file about
// to be read or not the program's own.
void DropWorkFile(std::string &path, const std::string &keep) {
    // The file may stay, but the name is emptied in any case: path is the view's own member, and
    // it must not go on naming a file the view has given up.
    if (!path.empty() && path != keep && IsProgramWorkFile(path))
        platform::RemoveFile(path);
    path.clear();
}

// A null handle or a failed lock gives 0, which MakeFieldsOnCells takes as having no image to work
// on.
int WorkingWidth(HGLOBAL header) {
    const auto *bi = header ? static_cast<const BITMAPINFOHEADER *>(GlobalLock(header)) : nullptr;
    const int w = bi ? int(bi->biWidth) : 0;
    if (bi)
        GlobalUnlock(header);
    return w;
}

// The sign is passed on as stored. A DIB with top-down rows has a negative height, and
// MakeFieldsOnCells then makes no fields.
int WorkingHeight(HGLOBAL header) {
    const auto *bi = header ? static_cast<const BITMAPINFOHEADER *>(GlobalLock(header)) : nullptr;
    const int h = bi ? int(bi->biHeight) : 0;
    if (bi)
        GlobalUnlock(header);
    return h;
}

// The cell must lie wholly in the band. Shared edges count as inside, but a cell that sticks out
// by one pixel is left out.
bool Inside(const RECT &cell, const RECT &band) {
    return cell.left >= band.left && cell.top >= band.top && cell.right <= band.right && cell.bottom <= band.bottom;
}


// Takes out a field that was made but is not kept. A field out of the
// middle of the ring (a table row made before it) leaves no gap: the later
// new fields move down one number, as nothing refers to them yet.
void DropField(CTmpl &tmpl, CField *field) {
    // The number is read while the field is still in the ring, because the renumbering below needs
    // it after the removal.
    const int16_t number = field->attr.nFieldNo;
    RemoveNewField(&tmpl, field);
    if (!tmpl.pFields)
        return;
    // Dropping number 5 from 4, 5, 6, 7 leaves 4, 5, 6. The walk ends when it comes back to the
    // ring's head.
    for (CField *f = tmpl.pFields->pNext; f && f != tmpl.pFields; f = f->pNext)
        if (f->attr.nFieldNo > number)
            --f->attr.nFieldNo;
}

// Climbs the parent widgets to the nearest one that both hosts the attribute pane and takes
// messages. The result is null when the view sits in no such parent, so callers test it before
// sending.
platform::MessageTarget *SplitterOf(const CVorlanView &view) {
    for (QWidget *w = view.parentWidget(); w; w = w->parentWidget())
        if (dynamic_cast<IAttrPaneHost *>(w))
            if (auto *target = dynamic_cast<platform::MessageTarget *>(w))
                return target;
    return nullptr;
}

void SetTitle(CVorlanView &view, const char *title) {
    // window() returns the view itself when it has no parent window; the title is then left alone.
    if (QWidget *top = view.window(); top != &view)
        top->setWindowTitle(QString::fromUtf8(title));
}

} // namespace

// ---------------------------------------------------------------- opening

void CVorlanView::OnFileOpenImage() {
    if (!ConfirmDiscard())
        return;
    CViewHost *app = GetViewHost();

    platform::FileDialogRequest req;
    req.filter = QString::fromUtf8(kImageFilter);
    if (app)
        req.startFolder = QFile::decodeName(app->m_szImageOpenDir.c_str());
    const std::optional<QString> chosen = platform::GetOpenFileName(req);
    if (!chosen || chosen->isEmpty())
        return;
    const std::string path = LocalPath(*chosen);
    if (app)
        app->m_szImageOpenDir = LocalPath(QFileInfo(*chosen).absolutePath());

    m_undo.Reset();

    // The resolution is asked here once and handed to the load, which then
    // does not ask again.
    int dpi = -1;
    {
        std::string name = path;
        CPictInfo pict;
        InitCPictInfo(&pict);
        pict.pszFileName = name.data();
        const int16_t format = LookImageInfo(&pict);
        const int own = pict.nDpi;
        ClearCPictInfo(&pict);
        if (!CheckImageFile(path, format))
            return;
        if (own < 200 || own > 600) {
            dpi = CurrentImageLoadEnvironment().AskResolution();
            if (dpi <= 0) {
                Tell(kMsgNoResolution);
                return;
            }
        }
    }

    m_records.Open();
    m_nCurRecord = 0;
    m_nRecordCount = 0;
    const POINT offset = m_records.GetPaperOffset();
    m_nPaperOffsetX = offset.x;
    m_nPaperOffsetY = offset.y;

    if (!LoadFormImage(path, 1, dpi)) {
        // The old form is gone and no new one came: an empty view, nothing
        // to save, no document.
        m_strDocPath.clear();
        SetTitle(*this, kTitleEmpty);
        if (app) {
            app->m_bImageModified = 0;
            app->m_bModified = 0;
        }
        SetMode(MODE_FIELD_CREATE, 0);
        return;
    }

    if (app && app->m_env.nSkewCorrect)
        AutoDeskewOnOpen();

    if (m_records.AppendRecord() != 0)
        Tell(kMsgNoNewRecord);
    else
        m_nRecordCount = 1;

    if (app && app->m_env.bAutoFields)
        OnFieldAutoCreate();
    else
        SetMode(MODE_FIELD_CREATE, 0);

    SetTitle(*this, kTitleNewForm);
    m_strDocPath.clear();
    if (app) {
        app->m_bImageModified = 0;
        app->m_bModified = 0;
    }
}


int CVorlanView::LoadFormImage(const std::string &path) { return LoadFormImage(path, 0, -1); }

// Tears the old form down completely, then builds the new one, with no way back: a return of 0
// leaves no form. path must not refer to m_strImageFile or m_strPrevImageFile, since both strings
// are emptied before path is read for loading.
int CVorlanView::LoadFormImage(const std::string &path, int rotate, int dpi) {
    SetSelection({});
    ClearCPictInfo(&m_pictInfo);
    m_pictInfo.pszFileName = nullptr;
    m_strDisplayFile.clear();
    FreeGlobal(&m_hDisplayDib);
    m_wndPictFrame.CloseImage();
    ClearTmpl(m_tmpl);
    m_attrList.RemoveAll();
    // path is passed as the file to keep, so opening one of the program's own work files again
    // does not delete it before it is read.
    DropWorkFile(m_strImageFile, path);
    DropWorkFile(m_strPrevImageFile, path);
    FreeGlobal(&m_hImageBits);
    FreeGlobal(&m_hImageHeader);
    FreeCellLists();
    m_nImageWidthMM = 0;
    m_nImageHeightMM = 0;
    // The pane gets the emptied list before the load starts, so that a load that fails below does
    // not leave it with the old fields.
    if (platform::MessageTarget *splitter = SplitterOf(*this))
        platform::SendMessage(splitter, UM_SETATTRLIST, 0, platform::ToLParam(&m_attrList));

    std::string work;
    if (!OpenImageFile(path, work, &m_hImageBits, &m_hImageHeader, rotate ? TRUE : FALSE, dpi))
        return 0;
    ExtractCells();
    m_strImageFile = work;

    // When the load names no work file, the display is read from path itself and m_strImageFile
    // stays empty. OnRotateImage, OnEraseImage and OnDenoiseImage do nothing while that name is
    // empty.
    if (!LoadDisplayImage(work.empty() ? path : work, 1)) {
        // Without a display there is no form: nothing of the load stays.
        FreeGlobal(&m_hImageBits);
        FreeGlobal(&m_hImageHeader);
        FreeCellLists();
        ClearTmpl(m_tmpl);
        DropWorkFile(m_strImageFile, path);
        return 0;
    }
    if (platform::MessageTarget *splitter = SplitterOf(*this))
        platform::SendMessage(splitter, UM_SETATTRLIST, 0, platform::ToLParam(&m_attrList));
    return 1;
}

void CVorlanView::FreeCellLists() {
    free_outline(&m_pOuterCells);
    free_outline(&m_pInnerCells);
}

void CVorlanView::ExtractCells() {
    ::ExtractCells(m_hImageHeader, m_hImageBits, g_wImageDpi, &m_tmpl, &m_pOuterCells, &m_pInnerCells);
    // The window holds one form: the page's working planes would otherwise
    // stay as long as it is open.
    ReleaseAnalysisMemory();
}

// ---------------------------------------------------------------- fields on cells

namespace {

// Makes fields on the inner cells inside band (null: every cell) that no
// field covers yet, keeping those at least 3 x 3 mm that look like a box on
// the display. Returns false when the field limit stopped it (its message
// shown once).
bool MakeFieldsOnCells(CVorlanView &view, const RECT *band, std::vector<CField *> &kept) {
    CViewHost *app = GetViewHost();
    const bool digitCounts = app ? app->m_env.bDottedSeparators != 0 : false;
    const int dpi = g_wImageDpi;
    const int bytesPerRow = (WorkingWidth(view.m_hImageHeader) + 15) / 16 * 2;
    const int height = WorkingHeight(view.m_hImageHeader);
    if (!view.m_hImageBits || bytesPerRow <= 0 || height <= 0 || dpi <= 0)
        return true;

    // The cells are taken first: creation may reorder the list it is given.
    std::vector<RECT> cells;
    for (OutLine *c : OutlineRange(view.m_pInnerCells))
        if (!band || Inside(c->rc, *band))
            cells.push_back(c->rc);

    for (const RECT &cell : cells) {
        if (view.RectOverlapsField(&cell))
            continue;
        const LONG cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
        const RECT point{cx, cy, cx, cy};
        CField *field = nullptr;
        int16_t index = -1;
        ExtendTableFields(&view.m_tmpl, &field, &index, point, view.m_hImageBits, bytesPerRow, height, dpi,
                          view.m_pOuterCells, &view.m_pInnerCells, -1, -1);
        field = nullptr;
        index = -1;
        const int rc = CreateFieldFromRect(&view.m_tmpl, &field, &index, point, view.m_hImageBits, bytesPerRow,
                                           height, dpi, view.m_pOuterCells, &view.m_pInnerCells);
        if (rc == FIELD_ERR_LIMIT) {
            Tell(kMsgTooManyFields);
            return false;
        }
        if ((rc != FIELD_CREATE_HIT && rc != FIELD_CREATE_NEW) || !field)
            continue;
        if (std::find(kept.begin(), kept.end(), field) != kept.end())
            continue;
        if (view.m_tmpl.nFieldCount > kMaxFieldCount) {
            Tell(kMsgTooManyFields);
            DropField(view.m_tmpl, field);
            return false;
        }
        const RECT &r = field->rcField;
        if (units::PixelsToMm(r.right - r.left, dpi) >= kMinFieldMM && units::PixelsToMm(r.bottom - r.top, dpi) >= kMinFieldMM &&
            IsFieldBox(&view.m_pictInfo, r)) {
            if (!digitCounts)
                field->attr.nCells = 0;
            kept.push_back(field);
        } else {
            DropField(view.m_tmpl, field);
        }
    }
    return true;
}

} // namespace

// Makes the template fields only; adding them to m_attrList is left to the caller. New fields are
// appended to out, whose earlier entries stay. Reaching the limit is not reported here beyond its
// message.
void CVorlanView::CreateFieldsOnCells(std::vector<CField *> *out) {
    std::vector<CField *> kept;
    MakeFieldsOnCells(*this, nullptr, kept);
    if (out)
        out->insert(out->end(), kept.begin(), kept.end());
}

void CVorlanView::CreateFieldsOverImage() {
    const int w = WorkingWidth(m_hImageHeader), h = WorkingHeight(m_hImageHeader);
    // The edges are the last pixel positions, as Inside counts equal edges as within: a width of
    // 1700 gives a right edge of 1699. Without an image the rectangle shrinks to the point 0, 0.
    const RECT whole{0, 0, std::max(0, w - 1), std::max(0, h - 1)};
    CreateFieldsInRect(&whole);
}

LRESULT CVorlanView::CreateFieldsInRect(const RECT *band) {
    SetSelection({});
    if (!band)
        return 0;
    std::vector<CField *> kept;
    MakeFieldsOnCells(*this, band, kept);
    ReleaseAnalysisMemory(); // the cells' own analyses are done too
    std::vector<DWORD> numbers;
    for (const CField *f : kept)
        numbers.push_back(DWORD(f->attr.nFieldNo));
    SetSelection(numbers);
    SetMode(MODE_FIELD_CREATE, 1);

    CViewHost *app = GetViewHost();
    static const FieldAttrRec kNoDefaults;
    const FieldAttrRec &def = app ? app->m_defFieldAttr : kNoDefaults;
    if (m_strDefFontFace.empty()) {
        m_strDefFontFace = def.lfFont.lfFaceName;
        m_crDefColor = def.crText;
        m_nDefWeight = def.lfFont.lfWeight;
        m_bDefItalic = def.lfFont.lfItalic;
    }

    if (!kept.empty() && app)
        app->m_bModified = 1;
    const bool defaultSize = app && app->m_env.nNewFieldFontSize == 1;
    const int32_t firstNew = int32_t(m_attrList.m_arrOrder.size());
    std::vector<RECT> rects;
    const CPictView *canvas = m_wndPictFrame.Canvas();
    for (CField *f : kept) {
        const int cells = f->attr.nCells;
        const RECT &r = f->rcField;
        rects.push_back(r);
        if (defaultSize) {
            m_attrList.AddField(f, m_strDefFontFace, m_crDefColor, m_nDefWeight, m_bDefItalic, def.nFontSize, 0, 0,
                                0, 0);
            FieldAttrRec *rec = m_attrList.FindField(f->attr.nFieldNo);
            if (rec && (f->attr.nKind == 2 || f->attr.nKind == 3) && cells > 1) {
                rec->wLayout |= ATTR_LAYOUT_DIGITS;
                rec->nDigits = cells;
            }
            continue;
        }
        int size = def.nFontSize > 0 ? def.nFontSize : 12;
        if (canvas)
            canvas->InitialFontSize(r, size, m_strDefFontFace.c_str(), m_nDefWeight, m_bDefItalic != 0);
        m_attrList.AddField(f, m_strDefFontFace, m_crDefColor, m_nDefWeight, m_bDefItalic, size, 0, 0, 0, 0);
        FieldAttrRec *rec = m_attrList.FindField(f->attr.nFieldNo);
        if (!rec)
            continue;
        std::string sample;
        const std::string one = platform::Sjis("あ");
        for (int i = 0; i < std::max(1, cells); ++i)
            sample += one;
        if (cells > 1) {
            rec->wLayout |= ATTR_LAYOUT_DIGITS;
            rec->nDigits = cells;
        }
        if (canvas)
            canvas->AutoFitFontSize(*rec, r, size, false, &sample, -1);
        rec->lfFont = MakePointLogFont(m_strDefFontFace.c_str(), size * 10);
        rec->lfFont.lfWeight = m_nDefWeight;
        rec->lfFont.lfItalic = m_bDefItalic;
        rec->nFontSize = size;
    }
    if (!kept.empty())
        m_attrList.SortOrderByPosition(firstNew, rects, true);

    platform::MessageTarget *splitter = SplitterOf(*this);
    if (splitter)
        platform::SendMessage(splitter, UM_SETATTRLIST, 0, platform::ToLParam(&m_attrList));
    SetSelection({});

    if (m_attrList.GetCount() == 0) {
        if (splitter)
            platform::SendMessage(splitter, UM_SETFIELDNAME, 0, platform::ToLParam(""));
        SetMode(MODE_FIELD_CREATE, 0);
        return 0;
    }
    int32_t first = m_attrList.GetFirstInputField();
    if (first < 0)
        first = m_attrList.GetOrderField(0);
    if (first >= 0) {
        SetSelection({DWORD(first)});
        if (const FieldAttrRec *rec = m_attrList.FindField(first); rec && splitter)
            platform::SendMessage(splitter, UM_SETFIELDNAME, 0, platform::ToLParam(rec->szName));
    }
    SetMode(MODE_INPUT, 1);
    return 0;
}
