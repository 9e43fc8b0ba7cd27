#pragma once

class TFactuur;

// The arithmetic of "Factuurbedrag aanpassen": reaching a new total by a document discount or
// by scaling every line's price.

// The document discount that turns net total N (at discount D) into n; 0 when N is 0.
double NeededDiscount(double net, double discount, double newNet);

// The totals the lines would give when every net price is scaled by factor (line discounts
// and the document discount applied), net and VAT-inclusive.
double ScaledNet(const TFactuur& document, double factor);
double ScaledGross(const TFactuur& document, double factor);

// Scales every line with a euro price so the net total goes from oldNet to newNet, and shows
// the lines. False (nothing changed) when the lines cannot change or oldNet is 0: no factor
// leads from nothing to an amount.
bool ScaleLinesToNet(TFactuur& document, double oldNet, double newNet);
