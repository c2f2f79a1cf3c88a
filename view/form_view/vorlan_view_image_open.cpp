// Opening a form image: the working image, its cells and the display.
#include "view/form_view/vorlan_view.h"

#include "model/image_loading.h"
#include "model/template_access.h"
#include "model/work_image.h"
#include "platform/temp_files.h"

void CVorlanView::OnFileOpenImage() {}

// The replacement of the image that opening a stored form needs: the old
// form is let go and the file becomes the working image and the display.
int CVorlanView::LoadFormImage(const std::string &path) {
    SetSelection({});
    ClearCPictInfo(&m_pictInfo);
    m_pictInfo.pszFileName = nullptr;
    m_wndPictFrame.CloseImage();
    ClearTmpl(m_tmpl);
    m_attrList.RemoveAll();
    for (std::string *file : {&m_strImageFile, &m_strPrevImageFile}) {
        if (!file->empty())
            platform::RemoveFile(*file);
        file->clear();
    }
    FreeGlobal(&m_hImageBits);
    FreeGlobal(&m_hImageHeader);
    free_outline(&m_pOuterCells);
    free_outline(&m_pInnerCells);
    std::string work;
    if (!OpenImageFile(path, work, &m_hImageBits, &m_hImageHeader, FALSE, -1))
        return 0;
    m_strImageFile = work;
    return LoadDisplayImage(m_strImageFile.empty() ? path : m_strImageFile, 1);
}
