#pragma once
// Helpers of the editor tests: a project with an editor size, the editor
// of a plug-in made through the entry, the DISPLAY variable set for a
// scope, and a recording panel view put into every editor that opens.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/vn_vst_editor.h"
#include "tests/shell/PluginRig.h"
#include "tests/shell/RecordingPanelView.h"

namespace shell_test {

inline LevelProject EditorProject(int32_t width, int32_t height)
{
    LevelProject project = TestProject();
    project.editorWidth = width;
    project.editorHeight = height;
    return project;
}

inline vn_vst_editor& EditorOf(const Plugin& p)
{
    return *p.Object().GetEditorObject();
}

// Sets DISPLAY (or, with nothing, removes it) until the scope ends.
class ScopedDisplayVariable {
public:
    explicit ScopedDisplayVariable(const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv("DISPLAY")) old_ = std::string(old);
        if (value)
            setenv("DISPLAY", value->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    ~ScopedDisplayVariable()
    {
        if (old_)
            setenv("DISPLAY", old_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    ScopedDisplayVariable(const ScopedDisplayVariable&) = delete;
    ScopedDisplayVariable& operator=(const ScopedDisplayVariable&) = delete;

private:
    std::optional<std::string> old_;
};

// Every editor that opens while this lives gets a recording panel view; the
// records of the openings are kept in order.
class ScopedRecordingPanels {
public:
    ScopedRecordingPanels()
    {
        vn_vst_editor::SetPanelViewFactory([this](PluginProject&, CVisualOb& host) {
            records.push_back(std::make_shared<PanelRecord>());
            host.AddOwnedChild(new RecordingPanelView(records.back()));
        });
    }
    ~ScopedRecordingPanels() { vn_vst_editor::SetPanelViewFactory({}); }
    ScopedRecordingPanels(const ScopedRecordingPanels&) = delete;
    ScopedRecordingPanels& operator=(const ScopedRecordingPanels&) = delete;

    std::vector<std::shared_ptr<PanelRecord>> records;
};

}  // namespace shell_test
