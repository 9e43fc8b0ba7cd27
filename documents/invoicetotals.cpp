/*
 * Computes the figures for adjusting an invoice total: the document discount that reaches a target
 * net, the totals a uniform price scaling would give, and that scaling written into the lines.
 * Totals are built from each line's four-decimal net, its quantity and its line discount. The
 * document discount is applied last.
 */
#include "documents/invoicetotals.h"

#include "documents/factuur.h"
#include "foundation/numbers.h"

namespace {

// The sum over the lines of the net price x quantity x (100 - line discount) / 100, each line
// weighted by weight(line).
template <typename Weight>
double LineSum(const TFactuur& document, double factor, Weight weight)
{
    double sum = 0.0;
    for (const LineRecord& line : document.Lines()) {
        // A missing quantity counts as 1; a missing net or discount counts as 0.
        const double net = line.Number(LF_NETFULL, 0.0);
        const double quantity = line.Number(LF_QUANTITY, 1.0);
        const double discount = line.Number(LF_DISCOUNT, 0.0);
        sum += weight(line) * net * quantity * (100.0 - discount) / 100.0 * factor;
    }
    return sum * (100.0 - document.Header().F_DISCOUNT) / 100.0;
}

} // namespace

double NeededDiscount(double net, double discount, double newNet)
{
    // base is the net before the current discount; at 100 % it cannot be recovered, so net is
    // used. Example: net 90 at 10 % gives base 100, and a new net of 80 needs (80 - 100) / 100 x
    // -100 = 20 %.
    const double base = discount == 100.0 ? net : net * 100.0 / (100.0 - discount);
    return base != 0.0 ? (newNet - base) / base * -100.0 : 0.0;
}

double ScaledNet(const TFactuur& document, double factor)
{
    return LineSum(document, factor, [](const LineRecord&) { return 1.0; });
}

double ScaledGross(const TFactuur& document, double factor)
{
    const double standard = document.Options().STBTW;
    return LineSum(document, factor,
                   [standard](const LineRecord& line) { return (line.Number(LF_VAT, standard) + 100.0) / 100.0; });
}

bool ScaleLinesToNet(TFactuur& document, double oldNet, double newNet)
{
    // No line field is written unless BeginLineChanges succeeds.
    if (oldNet == 0.0 || !document.BeginLineChanges())
        return false;
    const double factor = newNet / oldNet;
    const double rate = document.DocumentCurrency().rate;
    const double standard = document.Options().STBTW;
    for (int i = 0; i < document.LineCount(); ++i) {
        const LineRecord& line = document.Line(i);
        double euro = 0.0;
        // Lines whose euro net does not read as a number keep all their fields.
        if (!line.ReadField(LF_NETEURO, &euro))
            continue;
        // Example: oldNet 200 and newNet 150 give factor 0.75. A net of 40 at 21 % becomes 30 net
        // and 36.30 gross, and its euro fields are recomputed from the new net by the document
        // rate.
        const double net = line.Number(LF_NETFULL, 0.0) * factor;
        const double vatFactor = 1.0 + line.Number(LF_VAT, standard) / 100.0;
        const double netEuro = SafeDivide(net, rate);
        document.SetLineField(i, LF_NET, FixedText(8, 2, net));
        document.SetLineField(i, LF_NETFULL, FixedText(8, 4, net));
        document.SetLineField(i, LF_GROSS, FixedText(8, 2, net * vatFactor));
        document.SetLineField(i, LF_NETEURO, FixedText(8, 4, netEuro));
        document.SetLineField(i, LF_GROSSEURO, FixedText(8, 4, netEuro * vatFactor));
    }
    document.ShowLines();
    return true;
}
