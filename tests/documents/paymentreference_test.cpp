#include "documents/paymentreference.h"

#include <gtest/gtest.h>

namespace {

TEST(PaymentReferenceTest, FromTheDocumentNumber)
{
    const struct
    {
        const char* number;
        const char* reference;
    } cases[] = {
        {"F200300003", "+++020/0300/00347+++"},
        {"F202600020", "+++020/2600/02097+++"},       // base mod 97 is 0: check 97
        {"AB1234567890123", "+++456/7890/12373+++"},  // more than ten digits: the last ten
        {"F20260000001", "+++026/0000/00137+++"},
        {"2026-F/7", "+++000/0020/26791+++"},         // separators passed over, zeros in front
        {"000", "+++000/0000/00097+++"},
        {"", ""},                                      // no digits: no reference
        {"SJABLOON", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StructuredReference(QString::fromUtf8(c.number)), QString::fromUtf8(c.reference)) << c.number;
}

TEST(PaymentReferenceTest, OnlySalesInvoicesCarryOne)
{
    EXPECT_TRUE(HasStructuredReference(1));
    for (int type : {2, 3, 4, 5, 6, 7, 10})
        EXPECT_FALSE(HasStructuredReference(type)) << type;
}

} // namespace
