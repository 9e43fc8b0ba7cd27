#pragma once
// Precompiled header of every target with windows, on top of foundation/pch.h.
#include <QtWidgets/QWidget>
