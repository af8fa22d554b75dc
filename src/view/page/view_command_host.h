#pragma once
// The command interpreter of buttons and clickable text, acting on a view:
// scrolling, pages, the view's commands, the document's file.
#include "graphics/auto_command.h"

class CTableView;

namespace mirel {

class ViewCommandHost : public AutoCommandHost {
public:
    explicit ViewCommandHost(CTableView& view)
        : view_(view)
    {
    }
    void Beep() override;
    void ScrollPage(int direction) override;
    int PageCount() const override;
    void GotoPage(int n) override;
    void PostCommand(int id) override;
    void ActivateSheet(const std::string& name) override;
    bool FindFirstTable() override;
    std::filesystem::path DocumentPath() const override;
    void OpenDocument(const std::filesystem::path& path) override;

private:
    CTableView& view_;
};

} // namespace mirel
