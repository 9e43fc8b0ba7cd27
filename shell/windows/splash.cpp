/*
 * Builds the frameless start window and the Info window from one dialog: the constructor stacks
 * picture, title, version, a progress line and two link labels on a white panel, then centres the
 * window on a screen. Startup mode shows the progress line, which SetProgress updates. Info mode
 * hides it and shows the links instead. Both links go through one process-wide opener that
 * SetUrlOpener replaces, falling back to QDesktopServices. In Info mode, presses on the dialog,
 * panel, picture or title reach ClosesOn, through mousePressEvent or the event filter, and close
 * the window unless they land on a link.
 */
#include "shell/windows/splash.h"

#include "foundation/homefolder.h"
#include "foundation/translate.h"
#include "foundation/version.h"
#include "shell/startupsettings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A function-local static shared by every splash window; it starts empty, which makes both links
// use QDesktopServices.
TfrmSplash::UrlOpener& Opener()
{
    static TfrmSplash::UrlOpener opener;
    return opener;
}

// The "#" target is a dummy, because the linkActivated handlers ignore it and open fixed URLs;
// escaping keeps a caption containing "<" or "&" literal.
QLabel* LinkLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Strong focus lets the link be reached with Tab, and the keyboard interaction flag lets Enter
    // activate it.
    label->setFocusPolicy(Qt::StrongFocus);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget* parent, bool infoMode) : QDialog(parent), m_infoMode(infoMode)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(ApplicationTitle());
    QFont f = font();
    f.setFamily(QStringLiteral("Liberation Sans"));
    setFont(f);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panelSplash"));
    panel->setFrameShape(QFrame::Box);
    panel->setStyleSheet(QStringLiteral("#panelSplash { background: white; border: 1px solid #7a8a99; }"));
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(6);

    m_picture = new QLabel(panel);
    m_picture->setAlignment(Qt::AlignCenter);
    const QString bmp = ProgramFolder() + QStringLiteral("bmp/");
    // splash.bmp takes precedence; logo.bmp is tried only when splash.bmp is missing or cannot be
    // loaded.
    for (const char* name : {"splash.bmp", "logo.bmp"}) {
        const QPixmap picture(bmp + QString::fromLatin1(name));
        if (!picture.isNull()) {
            m_picture->setPixmap(picture);
            break;
        }
    }
    // With neither picture loaded the label is hidden, so it takes no space in the layout.
    m_picture->setVisible(m_picture->pixmap().isNull() == false);
    layout->addWidget(m_picture);

    m_title = new QLabel(ApplicationTitle(), panel);
    QFont titleFont = f;
    titleFont.setPointSize(f.pointSize() + 6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);

    m_version = new QLabel(QStringLiteral("Version: ") + ProgramVersion(), panel);
    m_version->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_version);

    m_progress = new QLabel(panel);
    m_progress->setAlignment(Qt::AlignCenter);
    // Gives the progress texts set later room without depending on the short first text.
    m_progress->setMinimumWidth(320);
    layout->addWidget(m_progress);

    m_help = LinkLabel(Translate(NL("Helpdesk: de hulppagina's openen")), panel);
    m_folder = LinkLabel(Translate(NL("De programmamap openen")), panel);
    for (QLabel* link : {m_help, m_folder}) {
        link->setAlignment(Qt::AlignCenter);
        layout->addWidget(link);
    }
    // The help-desk link leads nowhere until there are help pages.
    m_help->setVisible(m_infoMode && HasHelpPages());
    m_folder->setVisible(m_infoMode);
    // The opener is read at click time, so an opener set after the window was built still applies.
    connect(m_help, &QLabel::linkActivated, this, [] {
        const UrlOpener& open = Opener();
        open ? open(HelpUrl()) : QDesktopServices::openUrl(HelpUrl());
    });
    connect(m_folder, &QLabel::linkActivated, this, [] {
        const UrlOpener& open = Opener();
        open ? open(ProgramFolderUrl()) : QDesktopServices::openUrl(ProgramFolderUrl());
    });

    // In the Info window a click on the panel, the picture or the title closes it.
    panel->installEventFilter(this);
    // The labels receive their own presses instead of the panel, so they need the filter too; the
    // link labels get no filter and keep their clicks.
    m_picture->installEventFilter(this);
    m_title->installEventFilter(this);

    if (!m_infoMode)
        SetProgress(Translate(NL("Opstarten van")) + QLatin1Char(' ') + ApplicationTitle());
    else
        m_progress->hide();
    // The size is settled first so that rect() used for centring is the final one; without any
    // screen the window keeps its default position.
    adjustSize();
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void TfrmSplash::SetProgress(const QString& text)
{
    m_progress->setText(text);
    // Painting at once matters when startup work blocks the event loop between steps; a hidden
    // window has nothing to paint.
    if (isVisible())
        m_progress->repaint();
}

QString TfrmSplash::Progress() const
{
    return m_progress->text();
}

void TfrmSplash::ShowInfo(QWidget* parent)
{
    // Lives on the stack: exec blocks until the window closes, and the dialog is destroyed on
    // return.
    TfrmSplash info(parent, true);
    info.exec();
}

namespace {

QString HelpIndex()
{
    return ProgramFolder() + QStringLiteral("help/index.html");
}

} // namespace

// Only a regular file counts, so a folder named index.html does not enable the link.
bool TfrmSplash::HasHelpPages()
{
    return QFileInfo(HelpIndex()).isFile();
}

QUrl TfrmSplash::HelpUrl()
{
    return QUrl::fromLocalFile(HelpIndex());
}

QUrl TfrmSplash::ProgramFolderUrl()
{
    return QUrl::fromLocalFile(ProgramFolder());
}

void TfrmSplash::SetUrlOpener(UrlOpener opener)
{
    // Passing an empty function restores the QDesktopServices fallback.
    Opener() = std::move(opener);
}

bool TfrmSplash::ClosesOn(const QMouseEvent* event) const
{
    // Startup windows never close on a click, and only the left button closes an Info window.
    if (!m_infoMode || event->button() != Qt::LeftButton)
        return false;
    // A click on a link opens it; the press a label leaves unused must not close the window.
    const QWidget* hit = QApplication::widgetAt(event->globalPosition().toPoint());
    // Compares the topmost widget under the cursor, not the watched one, so a press passed on by a
    // link label is recognised.
    return hit != m_help && hit != m_folder;
}

void TfrmSplash::mousePressEvent(QMouseEvent* event)
{
    if (ClosesOn(event)) {
        accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the press so the label or panel does nothing further with it.
    if (event->type() == QEvent::MouseButtonPress && ClosesOn(static_cast<QMouseEvent*>(event))) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
