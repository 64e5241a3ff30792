#pragma once
// transfer_form: the transfer window ("Ventana de Transferencia"). It sends the current script
// and the chosen EBOOT loader to the game folder of the PSP memory stick, showing each copy's
// progress in its bar.
#include "controls/tool_window.h"
#include "transfer/transfer_job.h"

#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class cProg;
namespace controls { class DriveList; }

namespace Module2 {
// Percent of a copy, rounded down; a file of 0 bytes counts as complete.
std::int16_t progressPercent(std::int64_t total, std::int64_t copied);
// The progress routine of the transfer's copies: shows the percent on bar, then lets the
// program handle its pending events. Always answers 0, go on.
int CopyProgressRoutine(cProg *bar, std::int64_t total, std::int64_t copied);
} // namespace Module2

class transfer_form : public ToolWindow {
    Q_OBJECT
public:
    transfer_form();

    controls::DriveList *Drive1;
    QComboBox *Combo1;  // firmware
    QComboBox *Combo2;  // loader
    cProg *cProg1;
    QPushButton *KewlButtons1;  // "&Transferir"
    QPushButton *KewlButtons2;  // "&Cerrar"
    QPushButton *parar;         // "&Detener", in the place of "&Transferir" during the copies

    void Combo1_Click();
    void KewlButtons1_Click();
    void KewlButtons2_Click();
    void parar_Click();

    bool transferring() const { return m_transferring; }

protected:
    // Closing during a transfer hides the window until the transfer ends.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    // What the transfer works with, read from the window and the published script; empty
    // when the transfer is refused (the user was told why).
    std::optional<transfer::Request> readRequest();
    void resetChoices();
    void showStopButton(bool stop);

    // Non-zero abandons the copies of the running transfer; shared with them, since the
    // window may go before they end.
    std::shared_ptr<int> m_cancel = std::make_shared<int>(0);
    bool m_transferring = false;
    bool m_closePending = false;
};
