#pragma once

#include "settings/IniFile.h"

#include <string>
#include <vector>

namespace korvo {

// Collects the values of the entries a store walk visits, in the store's
// order, so they can be handled after the walk.
class ValueCollector final : public CIniVisitor {
public:
    bool Visit(const std::string&, const std::string& value) override
    {
        values.push_back(value);
        return true;
    }
    std::vector<std::string> values;
};

} // namespace korvo
