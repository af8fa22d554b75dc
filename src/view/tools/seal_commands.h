#pragma once
// The seal commands of every view: placing a round seal (33231, then the
// seal dialog) or a square seal (33232), editing a round seal (33225 and a
// double click, after its edit password), entering a square seal's text (a
// double click, after its password) and setting a seal's password (33363).
// Also the check every copy path makes: a seal whose password is set is
// copied only after that password is entered.
#include "model/geometry.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class CBasicObj;
class CRectSeal;
class CSeal;
class CTablePage;
class CTableView;

namespace mirel {

inline constexpr int kRoundSealCommand = 33231;
inline constexpr int kSquareSealCommand = 33232;
inline constexpr int kEditSealCommand = 33225;
inline constexpr int kSealPasswordCommand = 33363;

// Stands in for the seal dialog (tests): it changes the seal as a user
// would. Empty: the Qt dialog.
using SealDialogRunner = std::function<void(CTableView&, CSeal&)>;
void SetSealDialogRunner(SealDialogRunner runner);

// Places a new seal at the current object's corner, the last press on the
// page or the page's corner, selects it and records it as one undo step; a
// round seal first goes through the seal dialog. Null under protection.
CSeal* InsertRoundSeal(CTableView& view);
CRectSeal* InsertSquareSeal(CTableView& view);
// The seal dialog on a seal, after its edit password; what it changed is
// one undo step. False when nothing changed or the password was not given.
bool EditSeal(CTableView& view, CSeal& seal);
// A square seal's text is edited after its password (the caret goes to
// `gridPoint`).
bool EditSquareSeal(CTableView& view, CRectSeal& seal, Point gridPoint);
// A double click on `hit` at `gridPoint`: true when a seal took it.
bool OpenSealOnDoubleClick(CTableView& view, CBasicObj* hit, Point gridPoint);
// Sets or clears the password of the selected seal (the copy password of a
// round seal) as one undo step.
bool SetSelectedSealPassword(CTableView& view);

// The objects that may be copied: each one with a password asks for it in
// the dialog captioned `caption` ("印章密码" when empty); one not confirmed
// is deselected and left out.
std::vector<CBasicObj*> ConfirmCopies(
    CTableView& view, const std::vector<CBasicObj*>& objects, std::string_view caption = {});

// Takes the objects of the pages whose password is not given off their
// pages for as long as it lives (a page or work form being copied, a page
// exported as a picture); they go back to their places afterwards.
class WithheldSeals {
public:
    WithheldSeals(CTableView* view, const std::vector<CTablePage*>& pages);
    ~WithheldSeals();
    WithheldSeals(const WithheldSeals&) = delete;
    WithheldSeals& operator=(const WithheldSeals&) = delete;
    int Count() const { return static_cast<int>(held_.size()); }

private:
    struct Held {
        CTablePage* page;
        int place;
        std::unique_ptr<CBasicObj> obj;
    };
    std::vector<Held> held_;
};

void InstallSealCommands(CTableView& view);

} // namespace mirel
