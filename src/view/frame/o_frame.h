#pragma once
// COFrame: the component's frame window. It owns the document for its whole
// life, the two rulers, the work-form label bar, the shared scroll bars and
// one CTableView per work form (created when the work form is first
// activated; exactly one, the active work form's, is shown). It answers the
// work-form, ruler and document commands, routes every command id to the
// active view first and then to itself, and evaluates the enabling rules
// again after each command.
//
// Every document reaches the frame the same way: the document layer
// (persist/document_files.h) reads a file of any kind into a new document
// and hands its contents over through the frame's document events, which
// detach and re-attach the views around the hand-over.
#include "persist/document_files.h"
#include "view/page/command_table.h"
#include "view/page/view_hooks.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMirelData;
class CWorkForm;
class CTableView;
class QMenu;
class QScrollBar;

namespace mirel {
class LabelBar;
class RulerBar;
class WorkFormAction;
} // namespace mirel

class COFrame : public QWidget, public mirel::ViewHost, public mirel::DocumentEvents {
public:
    explicit COFrame(QWidget* parent = nullptr);
    ~COFrame() override;

    // --- the document ---
    CMirelData* GetDocumentData() { return document_.get(); }
    const CMirelData* GetDocumentData() const { return document_.get(); }

    // --- views ---
    CTableView* ActiveView() const;
    CTableView* ViewOf(const CWorkForm* wf) const;
    const std::vector<CTableView*>& Views() const { return views_; }
    CWorkForm* ActiveWorkForm() const { return active_; }
    int ActiveWorkFormIndex() const;

    // --- work forms (names and passwords are GBK, as the document keeps them) ---
    // position 0: before the active work form, 1: after it, 2: at the end.
    // `wf` null creates an empty one. Returns the new name, empty when refused.
    std::string InsertWorkForm(int position, std::unique_ptr<CWorkForm> wf = nullptr, const std::string& name = {});
    // Asks for the work form's password first when it has one. False when
    // nothing changed (out of range, already active, password not given).
    bool ActivateWorkForm(int index);
    bool ActivateWorkFormByName(const std::string& name);
    bool DeleteActiveWorkForm();
    // The active work form onto the clipboard ("Mirel WorkForm"), and one
    // from the clipboard inserted at a position as InsertWorkForm takes it
    // (0 before the active one, 1 after it, 2 at the end). An unreadable
    // work form is reported and nothing is inserted.
    bool CopyActiveWorkForm();
    bool PasteWorkForm(int position);
    // Asks for the new name.
    bool RenameActiveWorkForm();
    // Records one undo step unless `recordUndo` is false (undo itself).
    bool RenameWorkForm(int index, const std::string& newName, bool recordUndo = true);
    // Moves a work form to another place in the tab order.
    bool MoveWorkForm(int from, int to);
    // Sets (empty: removes) a work form's password; EditActiveWorkFormPassword asks for it.
    bool SetWorkFormPassword(int index, const std::string& password);
    bool EditActiveWorkFormPassword();

    // --- rulers ---
    void ShowRuler(bool horizontal, bool show);
    bool IsRulerShown(bool horizontal) const { return horizontal ? hRulerShown_ : vRulerShown_; }
    void SetRulerStyle(int style);
    int RulerStyle() const { return rulerStyle_; }
    void SetRulerUnit(int unit);
    mirel::RulerBar* Ruler(bool horizontal) const { return horizontal ? hRuler_ : vRuler_; }
    mirel::LabelBar* LabelBarWidget() const { return labelBar_; }
    QScrollBar* ScrollBar(bool vertical) const { return vertical ? vBar_ : hBar_; }
    int LabelBarWidth() const { return labelBarWidth_; }
    void SetLabelBarWidth(int width);

    // --- documents ---
    // The files of the document: every open, new and save goes through it.
    mirel::DocumentFiles& Files() { return files_; }
    // Asks "文档已修改，是否保存？" when the document is modified; false when
    // the user cancels or saving failed (the caller must not discard then).
    bool SaveModified(bool withCancel);
    bool NewDocument();
    // Native documents (qwd, mrl); an empty path asks for one. `password`
    // (GBK) opens a file that has one; without it the user is asked when
    // `askForPassword` is set, else the file is refused.
    bool OpenDocument(const std::string& path, const std::string& password = {}, bool askForPassword = true);
    // An empty path (or a temporary copy) asks for one.
    bool SaveDocument(const std::string& path);
    bool ExportPageBitmaps(const std::string& path = {});
    // A document without work forms cannot be shown: it is closed and a new
    // empty one takes its place (no path name). The listener hears it.
    void CloseEmptyDocument();
    void SetDocumentClosedListener(std::function<void()> f) { closedListener_ = std::move(f); }
    // Hears whenever the rulers are brought up to date: the current page,
    // the zoom or the active work form changed.
    void SetViewListener(std::function<void()> f) { viewListener_ = std::move(f); }

    // --- commands ---
    bool ExecuteCommand(int id) override;
    bool ActivateWorkFormNamed(const std::string& utf8) override;
    bool OpenDocumentFile(const std::string& path) override;
    bool IsCommandEnabled(int id) const;
    mirel::CommandState CommandStateOf(int id) const;
    mirel::CommandTable& Commands() { return commands_; }
    // Commands of the layers above the frame (printing) join through this:
    // each installer runs for every frame made afterwards, after the
    // frame's own commands. Adding the same installer again changes nothing.
    static void AddFrameFeature(void (*install)(COFrame&));
    // Called whenever the evaluated command states changed.
    void SetCommandStateListener(std::function<void()> f) { stateListener_ = std::move(f); }
    const std::map<int, mirel::CommandState>& CommandStates() const { return states_; }

    // --- document events (mirel::DocumentEvents) ---
    void ReleaseCaret() override;
    void DocumentReplacing() override;
    void DocumentReplaced() override;

    // --- host ---
    void SetHostEventSink(std::function<void(const mirel::HostEvent&)> sink) { sink_ = std::move(sink); }
    void RaiseHostEvent(const mirel::HostEvent& event) override;
    void UpdateRulers() override;
    void RefreshCommandStates() override;

    // --- messages of the frame ---
    void OnMessageActiveWorkForm(int index, const std::string* name);
    void OnMessageInsertWorkForm(int position, std::unique_ptr<CWorkForm> wf);
    void OnMessageUpdateRuler() { UpdateRulers(); }
    void OnMessageMoveCursorPos();

    // The label bar's right-click menu: its items carry their command ids
    // (QAction::data).
    void FillLabelMenu(QMenu& menu) const;

    // Places rulers, bars and the active view.
    void RecalcLayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class mirel::WorkFormAction;

    CTableView* CreateView(CWorkForm* wf);
    void DestroyView(CTableView* view);
    // Takes a view out of the frame now and deletes it once the event that
    // is running returns: the view's own undo may be what took its work
    // form out.
    void RetireView(CTableView* view);
    // Takes a work form out of the document: `returnTo` (null or gone: the
    // previous work form, or the next when the first goes) becomes active
    // when the work form was, the work form's view goes, and the history of
    // the view active then records, with `mode`, the step that puts it back.
    // The running name number goes back to `counterAbsent` when it still
    // stands at `counterPresent`. False when nothing changed (the last work
    // form, or the one to activate was refused).
    bool TakeOutWorkForm(CWorkForm* doomed, CWorkForm* returnTo, int mode, int counterAbsent, int counterPresent);
    // Puts a work form (back) at `index` and makes it active; its new view.
    CTableView* PutBackWorkForm(int index, std::unique_ptr<CWorkForm> wf);
    void ShowView(CWorkForm* wf);
    // After a new or opened document: one view, attached to the first work form.
    void ResetViews();
    // Replaces the document by a new empty one, without asking.
    void ResetToNewDocument();
    void RegisterCommands();
    void ShowLabelMenu(int index, QPoint globalPos);
    void ShowRulerMenu(QPoint globalPos);
    bool Protected() const;
    int IndexOf(const CWorkForm* wf) const;

    std::unique_ptr<CMirelData> document_;
    mirel::DocumentFiles files_;
    std::vector<CTableView*> views_;
    CWorkForm* active_ = nullptr;
    mirel::RulerBar* hRuler_ = nullptr;
    mirel::RulerBar* vRuler_ = nullptr;
    mirel::LabelBar* labelBar_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    QScrollBar* vBar_ = nullptr;
    QWidget* sizeBox_ = nullptr;
    bool hRulerShown_ = true;
    bool vRulerShown_ = true;
    int labelBarWidth_ = 350;
    int rulerStyle_ = 0;
    bool updatesWere_ = true; // while the document is replaced
    mirel::CommandTable commands_;
    std::map<int, mirel::CommandState> states_;
    std::function<void()> stateListener_;
    std::function<void()> closedListener_;
    std::function<void()> viewListener_;
    std::function<void(const mirel::HostEvent&)> sink_;
};
