#pragma once

#include "data/engine/dataset.h"

// Whether the data set holds a record being edited or inserted, not yet posted.
inline bool IsEditing(const TDataSet& data)
{
    return data.State() == TDataSetState::Edit || data.State() == TDataSetState::Insert;
}
