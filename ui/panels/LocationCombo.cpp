/*
 * Fills a combo box with the record location names, keeping their order so that indexes match.
 */
#include "ui/panels/LocationCombo.h"

#include "app/RecordLocation.h"

#include <QComboBox>

namespace korvo {

void FillLocationCombo(QComboBox& combo)
{
    for (const std::string& name : RecordLocationNames())
        combo.addItem(QString::fromStdString(name));
    combo.setCurrentIndex(0);
}

} // namespace korvo
