#pragma once

#include <QDialog>

#include "foundation/progress.h"
#include "foundation/translate.h"

class QProgressBar;

// The progress window of long loops (mass e-mail, merges, imports, rebuilding selections).
// One instance, created on first use and reused. While it is shown the rest of the program
// takes no input, so a loop cannot be started again halfway; the loop processes pending
// events after every record and ends when StopRequested() says so.
class TdlgProg : public QDialog
{
    Q_OBJECT
public:
    static TdlgProg* Instance();

    // Translated; "Opmaken van E-mails" until a caller sets its own.
    void SetCaption(const QString& caption, bool translate = true);
    void SetMaximum(int maximum);
    void SetPosition(int position);
    void StepIt();
    int Position() const;
    int Maximum() const;

    // Set by the close box, and by Esc when the user confirms; cleared on showing.
    bool StopRequested() const { return m_stop; }
    void RequestStop() { m_stop = true; }

    QProgressBar* Bar() const { return m_bar; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    explicit TdlgProg(QWidget* parent = nullptr);
    void AskToStop();

    QProgressBar* m_bar = nullptr;
    bool m_stop = false;
};

// Makes the window above the display of every ProgressRun (foundation/progress.h).
void InstallProgressWindow();
