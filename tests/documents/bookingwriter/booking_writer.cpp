// booking_writer <admin.sqlite> <count>: books one statement line of 1.00 on each of the
// documents 1 to count. Halfway through it prints "half" and waits two seconds, so the test can
// kill it there; at the end it prints "done <booked> <already booked>".

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#include "data/engine/connection.h"
#include "documents/statementbooking.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    std::unique_ptr<TDatabase> db = TDatabase::Open(QString::fromLocal8Bit(argv[1]), QString());
    if (!db)
        return 1;
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    QList<PaymentToBook> payments;
    for (int i = 1; i <= count; ++i) {
        PaymentToBook payment;
        payment.line.account = QStringLiteral("BE68539007547034");
        payment.line.statementNumber = QStringLiteral("2026-001");
        payment.line.sequence = i;
        payment.line.date = QDate(2026, 6, 13);
        payment.line.cents = 100;
        payment.documentId = i;
        payments.append(payment);
    }
    const BookingResult result = BookPayments(*db, true, payments, [&](int done) {
        if (done == count / 2) {
            std::puts("half");
            std::fflush(stdout);
            QThread::msleep(2000);
        }
    });
    std::printf("done %d %d %s\n", result.booked, result.alreadyBooked, qPrintable(result.error));
    std::fflush(stdout);
    return result.ok ? 0 : 1;
}
