#pragma once
// The fixture the view tests that drive a window share: a fresh document in
// a shown view of 900 x 700 pixels at 100 %, with scripted answers to the
// component's messages and the view's undo manager.
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "platform/prompt.h"
#include "view/page/work_form_view.h"
#include "view/undo/undo_manager.h"
#include "view_support.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace mirel::test {

class ShownViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        prompt = std::make_unique<ScopedPrompt>(scripted);
        doc = std::make_unique<CMirelData>();
        wf = doc->GetWorkForm(0);
        view = std::make_unique<CTableView>();
        view->resize(900, 700);
        view->AttachDocument(doc.get(), wf);
        view->OnInitialUpdate();
        view->SetZoom(kZoomPercent, 100);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        undo = dynamic_cast<UndoManager*>(view->UndoStack());
        ASSERT_NE(undo, nullptr);
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(view.get(), key, mods); }

    ScriptedPrompt scripted;
    std::unique_ptr<ScopedPrompt> prompt;
    std::unique_ptr<CMirelData> doc;
    CWorkForm* wf = nullptr;
    std::unique_ptr<CTableView> view;
    UndoManager* undo = nullptr;
};

} // namespace mirel::test
