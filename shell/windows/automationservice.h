#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TfrmMain;

// The automation object /TSelk with the interface org.quillon.ITSelk: other programs bring a
// contact into view, ask whether the main window is active, show the calendar and add time to
// a document line. It keeps no state: every call acts on the one main window and its one
// document engine, on the main thread. The interface is described by the introspection XML
// shipped in resources/dbus/.
//
// A member whose feature is not built answers org.quillon.Error.NotAvailable; a member that
// changes what the user sees answers org.quillon.Error.Busy while any modal window of the
// program is up (a dialog, the progress window of a long loop), so no call lands in the middle
// of other work; an unexpected failure answers org.quillon.Error.Failed with its reason.
class TAutomationService : public QDBusVirtualObject
{
    Q_OBJECT
public:
    explicit TAutomationService(TfrmMain& window, QObject* parent = nullptr);
    ~TAutomationService() override;

    // Registers the object and takes the service name on the connection. False (with the
    // reason) when the bus is not there or the name is taken; then nothing stays registered.
    bool Register(QDBusConnection connection, QString* why);
    void Unregister();
    bool Registered() const { return m_registered; }

    // The members, also callable directly.
    bool IsActive() const;
    bool LocateContact(int conId);
    int StartCalender();
    // Throws std::runtime_error when the changed document could not be saved.
    bool AddRegTime(double delta, int facId, const QString& pLine);

    // The word-processor merge and its field lists (set by the program); without them
    // MergeWordDot and GetVeldNamen are not available.
    std::function<void(const QString& templatePath)> mergeWordTemplate;
    std::function<std::array<QString, 3>()> fieldLists;

    // The interface part of the shipped introspection XML.
    static QString InterfaceXml();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    // The reply to a call; an invalid message when none is to be sent.
    QDBusMessage Answer(const QDBusMessage& call, const QDBusConnection& connection);
    bool AdministrationOpen() const;

    TfrmMain& m_window;
    QDBusConnection m_connection;
    bool m_registered = false;
    bool m_ownsName = false;
};

// The service for the started main window on the session bus; nullptr (the reason logged) when
// the bus is missing or another program holds the name: Quillon then runs without it.
std::unique_ptr<TAutomationService> OfferAutomation(TfrmMain& window);
