/*
 * A single application-modal progress window and its adapter to the foundation's ProgressDisplay.
 * Callers reach the dialog through Instance, and ProgressWindow forwards Show, SetPosition, Step,
 * StopRequested and Hide to it. The stop flag is cleared on every show and set by the close box or
 * by a confirmed Esc; the running loop polls it.
 */
#include "foundation/widgets/progressdlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/messages.h"

TdlgProg* TdlgProg::Instance()
{
    // Never parented: it outlives every window that uses it.
    static QPointer<TdlgProg> instance;
    // The QPointer turns null if the dialog is deleted, so the next call builds a new one instead
    // of returning a dangling pointer.
    if (!instance)
        instance = new TdlgProg;
    return instance;
}

TdlgProg::TdlgProg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgProg"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(364, 58);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    QPalette grey = m_bar->palette();
    grey.setColor(QPalette::Highlight, QColor(0x80, 0x80, 0x80));
    m_bar->setPalette(grey);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    SetCaption(NL("Opmaken van E-mails"));
}

void TdlgProg::SetCaption(const QString& caption, bool translate)
{
    setWindowTitle(translate ? Translate(caption) : caption);
}

void TdlgProg::SetMaximum(int maximum)
{
    // A negative maximum becomes 0; positions are clamped to the range afterwards.
    m_bar->setMaximum(std::max(0, maximum));
}

void TdlgProg::SetPosition(int position)
{
    // Out-of-range positions stick at the ends: with maximum 10, StepIt at 10 keeps 10, and -3
    // gives 0.
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
}

void TdlgProg::StepIt()
{
    SetPosition(m_bar->value() + 1);
}

int TdlgProg::Position() const
{
    return m_bar->value();
}

int TdlgProg::Maximum() const
{
    return m_bar->maximum();
}

void TdlgProg::showEvent(QShowEvent* event)
{
    m_stop = false;
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred on the primary screen's available area at every show, not over the calling
        // window.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void TdlgProg::closeEvent(QCloseEvent* event)
{
    // Not QDialog's handling: that would ask through reject().
    m_stop = true;
    event->accept();
    hide();
}

void TdlgProg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        AskToStop();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgProg::reject()
{
    // Esc ends up here on some paths: it asks instead of closing.
    AskToStop();
}

void TdlgProg::AskToStop()
{
    // Only the first answer, "Ja", sets the flag; "Nee" leaves the loop running.
    if (Ask(NL("Stoppen?"), true, NL("Ja"), NL("Nee")) == AskFirst)
        m_stop = true;
}

namespace {

// The progress window as the display of every ProgressRun.
class ProgressWindow : public ProgressDisplay
{
public:
    void Show(const QString& caption, int maximum) override
    {
        TdlgProg* dialog = TdlgProg::Instance();
        dialog->SetCaption(caption, false);
        dialog->SetMaximum(maximum);
        // The position is reset before showing, so a reused dialog never shows the last run's bar.
        dialog->SetPosition(0);
        dialog->show();
    }
    void SetPosition(int position) override { TdlgProg::Instance()->SetPosition(position); }
    void Step() override { TdlgProg::Instance()->StepIt(); }
    bool StopRequested() const override { return TdlgProg::Instance()->StopRequested(); }
    void Hide() override { TdlgProg::Instance()->hide(); }
};

}  // namespace

void InstallProgressWindow()
{
    // Static, so the pointer handed to SetProgressDisplay stays valid for the rest of the program.
    static ProgressWindow window;
    SetProgressDisplay(&window);
}
