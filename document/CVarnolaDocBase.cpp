#include "document/CVarnolaDocBase.h"

#include "document/CContainer.h"
#include "document/DocumentApp.h"
#include "document/ProjectGraphCheck.h"
#include "document/ProjectLinkCheck.h"
#include "document/ProjectReadGuard.h"
#include "parameters/DialogService.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/win/MessageBox.h"
#include "registry/ModuleRegistry.h"

#include <memory>

namespace {

constexpr int32_t kModuleInfosAfter = 110000;

// Texts about a project before 16: one obsolete text follows the root.
constexpr bool ObsoleteTrailerText(int32_t v)
{
    return v > 10 && v < 16;
}

// Owns the embedded files until the application object takes them.
struct EmbeddedFileList {
    CObList files;
    ~EmbeddedFileList()
    {
        while (!files.IsEmpty()) delete files.RemoveHead();
    }
};

// The about box's text, copied before the dialog's thread starts.
CString& AboutBoxText()
{
    static CString text;
    return text;
}

}  // namespace

CVarnolaDocBase::CVarnolaDocBase(DocumentApp* app) : m_app(app) {}

CVarnolaDocBase::~CVarnolaDocBase()
{
    delete m_root;
    m_root = nullptr;
}

int CVarnolaDocBase::OnNewDocument()
{
    delete m_root;
    m_root = nullptr;
    Module_Info* type = LookupModuleInfo(CString(u"Container"));
    auto* root = new CContainer(type);
    m_root = root;
    root->SetTitle(CString(u"Main"));
    root->SetDocument(this);
    root->Attach(false);
    m_loaded = true;
    SetModifiedFlag(false);
    return 1;
}

bool CVarnolaDocBase::Serialize(CArchive& ar, CContainer*& root, bool importing)
{
    if (!ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, ar.GetFile() ? ar.GetFile()->GetFilePath() : CString());

    // The document's version is the project's only while it is read.
    struct VersionReset {
        int32_t& version;
        ~VersionReset() { version = CURRENT_FILE_VERSION; }
    } reset{m_fileVersion};
    int32_t version = 0;
    ar >> version;
    m_fileVersion = version;
    if (version > CURRENT_FILE_VERSION) {
        CString text;
        const float shown = static_cast<float>(version) * 0.00001f;
        text.Format(
            u"Load Cancelled.  File created by a newer version of Varnola (V%.2f). See Varnola web site for "
            u"latest version.",
            static_cast<double>(shown));
        vn::win::ShowMessageBox(text.view(), u"", vn::win::MB_ICONINFORMATION);
        return false;
    }

    ProjectFileVersionScope scope(version);
    ProjectReadGuard guard(ar);
    // Files the application does not keep stay on this list until the read
    // is over: the archive may still refer to them.
    EmbeddedFileList embedded;
    try {
        ReadDocumentHeader(ar, version, importing, m_settings, embedded.files);
        for (POSITION pos = embedded.files.GetHeadPosition(); pos;)
            guard.HandedOver(embedded.files.GetNext(pos));  // owned by the list, then maybe by the app
        if (m_app) m_app->AddEmbeddedFiles(embedded.files);

        root = ReadArchivedObject<CContainer>(ar, RUNTIME_CLASS(CContainer));
        if (!IsProjectGraphSound(root) || !AreProjectLinksSound(root, LinkCheck::Structure))
            AfxThrowArchiveException(CArchiveException::genericException);
        if (root) root->SetDocument(this);

        if (ObsoleteTrailerText(version)) {
            CString obsolete;
            ar >> obsolete;
        }

        const bool withModuleInfos = version > kModuleInfosAfter;
        if (root) root->LinkToContainer(nullptr);
        if (withModuleInfos) ModuleRegistry::Instance().ReadProjectModuleInfos(ar);
        guard.AdoptTypeRecords();
        if (root) {
            root->RelinkModuleInfo(withModuleInfos);
            root->RegisterHandle(importing);
            root->Attach(true);
        }
        // Pins that were not relinked may still use a surplus record's
        // descriptions: checked while those exist, refused rather than left
        // dangling.
        if (!withModuleInfos && !AreProjectLinksSound(root, LinkCheck::Descriptions))
            AfxThrowArchiveException(CArchiveException::genericException);
        ModuleRegistry::Instance().DeleteSurplusModuleInfos();
    } catch (...) {
        for (POSITION pos = embedded.files.GetHeadPosition(); pos;) guard.HandedOver(embedded.files.GetNext(pos));
        guard.DiscardFailedRead(root);
        throw;
    }

    scope.Commit();
    m_loaded = true;
    SetModifiedFlag(false);
    return true;
}

CContainer* CVarnolaDocBase::GetTopContainer() const
{
    if (!m_root) return nullptr;
    const CObList& children = m_root->Children();
    for (POSITION pos = children.GetHeadPosition(); pos;) {
        auto* container = dynamic_cast<CContainer*>(children.GetNext(pos));
        if (container && !container->IsDisabled()) return container;
    }
    return nullptr;
}

void CVarnolaDocBase::ShowAboutBox(void* parentWindow)
{
    AboutBoxText() = m_settings.aboutText;
    if (AboutBoxText().IsEmpty()) return;
    GetDialogService().ShowAbout(AboutBoxText(), parentWindow);
}

void CVarnolaDocBase::AddIdleClient(IdleClient* client)
{
    if (m_app) m_app->AddIdleClient(client);
}

void CVarnolaDocBase::RemoveIdleClient(IdleClient* client)
{
    if (m_app) m_app->RemoveIdleClient(client);
}
