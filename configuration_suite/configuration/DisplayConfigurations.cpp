/*
 * Reads from dc.xml the display configurations of one model and class value, then answers lookups
 * against them. SeekConfigurations clears the last result, parses the file, and takes the first
 * root child whose type attribute names the model. It then takes the first child of that element
 * whose integer value attribute equals the class value, and keeps each configuration element of it
 * whose numbers parse. The other lookups read only what the last SeekConfigurations kept, so
 * before any search Count is 0 and they find nothing.
 */
#include "configuration_suite/configuration/DisplayConfigurations.h"

#include <QDomDocument>
#include <QFile>
#include <string>

#include "configuration_suite/shell/AdvLog.h"
#include "configuration_suite/shell/ApplicationMessages.h"
#include "configuration_suite/shell/StringTable.h"
#include "configuration_suite/shell/SuiteHelpers.h"

namespace {

// A broken catalogue is told to the user at its first read only.
bool BrokenCatalogueTold = false;

// Maps the product type code to the catalogue's type attribute. Codes 3, 4 and any other code give
// an empty name, which matches only a product element whose type attribute is empty or missing.
QString ProductNodeType(int productType, bool flowHydrometer) {
    switch (productType) {
        case 0: return QStringLiteral("KTWave2");
        case 1: return QStringLiteral("KT21");
        case 2: return flowHydrometer ? QStringLiteral("KT25Hydrometer") : QStringLiteral("KT25");
        case 5: return QStringLiteral("Fenwira");
        default: return QString();
    }
}

// The attribute as an integer; false when it is missing or no integer.
bool IntAttribute(const QDomElement& element, const QString& name, int32_t& value) {
    // A missing attribute reads as empty text, on which toInt fails. Missing and non-numeric
    // attributes therefore both give false, and value is set to 0 either way.
    bool ok = false;
    value = element.attribute(name).toInt(&ok);
    return ok;
}

}  // namespace

int TDisplayConfigurations::SeekConfigurations(int productType, bool flowHydrometer, int value) {
    Log(AdvLog, LogCategory::Functions,
        "TDisplayConfigurations::SeekConfigurations, ProductType=" + std::to_string(productType) +
            ",FlowHydrometer=" + (flowHydrometer ? "true" : "false") + ",Value=" + std::to_string(value));
    // Clearing first means every early return below leaves an empty result with Count 0. Swapping
    // with a temporary also frees the old storage.
    Count = 0;
    std::vector<TDisplayConfiguration>().swap(Configurations);
    // Every exit returns through this lambda, so each call logs the count it returns.
    const auto answer = [this]() {
        Log(AdvLog, LogCategory::Functions, "TDisplayConfigurations::SeekConfigurations returns " + std::to_string(Count));
        return Count;
    };

    const QString path = GetProgramFolder() + QStringLiteral("dc.xml");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log(AdvLog, LogCategory::Errors, "Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        return answer();
    }
    QDomDocument document;
    QString error;
    int errorLine = 0;
    if (!document.setContent(&file, &error, &errorLine)) {
        Log(AdvLog, LogCategory::Errors,
            "Cannot read " + path.toStdString() + ": " + error.toStdString() + " at line " + std::to_string(errorLine));
        // Only the first parse failure of the run reaches the user, and only when a messages
        // object was given. A file that cannot be opened goes to the log alone.
        if (Messages != nullptr && !BrokenCatalogueTold) {
            BrokenCatalogueTold = true;
            Messages->ErrorMessage(LoadStr(14200).arg(path.toHtmlEscaped()));
        }
        return answer();
    }

    const QString type = ProductNodeType(productType, flowHydrometer);
    // Product elements are the direct children of the root; they are compared in file order.
    QDomElement product = document.documentElement().firstChildElement();
    while (!product.isNull() && product.attribute(QStringLiteral("type")) != type)
        product = product.nextSiblingElement();
    if (product.isNull()) {
        Log(AdvLog, LogCategory::Errors, "Unable to find product node");
        return answer();
    }
    QDomElement classNode = product.firstChildElement();
    for (; !classNode.isNull(); classNode = classNode.nextSiblingElement()) {
        int32_t classValue = 0;
        // A class element met before the match without an integer value ends the search with 0,
        // even if a later class would have matched. Classes after the match are never checked.
        if (!IntAttribute(classNode, QStringLiteral("value"), classValue)) {
            Log(AdvLog, LogCategory::Errors,
                "Cannot read " + path.toStdString() + " at line " + std::to_string(classNode.lineNumber()) +
                    ": the class value must be an integer");
            return answer();
        }
        if (classValue == value) break;
    }
    // The loop ran past the last class without a break, so no class has this value.
    if (classNode.isNull()) {
        Log(AdvLog, LogCategory::Errors, "Unable to find class node");
        return answer();
    }
    // Each child element of the class is one configuration, in file order, and that order is the
    // index callers use afterwards.
    for (QDomElement node = classNode.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        TDisplayConfiguration configuration;
        // The unit is mapped, not checked: any text other than "kWh" or "MWh" becomes 2.
        configuration.EnergyUnit = EnergyUnitCode(node.attribute(QStringLiteral("unit")));
        // A child with a bad number is skipped, not fatal, so every later entry's index moves down
        // by one.
        if (!IntAttribute(node, QStringLiteral("eng_dec"), configuration.EnergyDecimals) ||
            !IntAttribute(node, QStringLiteral("vol_dec"), configuration.VolumeDecimals) ||
            !IntAttribute(node, QStringLiteral("fdiv"), configuration.FDiv)) {
            Log(AdvLog, LogCategory::Errors,
                "Configuration skipped in " + path.toStdString() + " at line " + std::to_string(node.lineNumber()) +
                    ": eng_dec, vol_dec and fdiv must be integers");
            continue;
        }
        Configurations.push_back(configuration);
    }
    Count = int(Configurations.size());
    return answer();
}

int TDisplayConfigurations::GetCount() const { return Count; }

TDisplayConfiguration TDisplayConfigurations::GetConfiguration(int index) const {
    Log(AdvLog, LogCategory::Functions, "TDisplayConfigurations::GetConfiguration, Index=" + std::to_string(index));
    // An out-of-range index gives a value-initialised entry with every field 0.
    if (index < 0 || index >= Count) return {};
    return Configurations[size_t(index)];
}

int TDisplayConfigurations::CheckConfiguration(int energyDecimals, int volumeDecimals, int energyUnit,
                                               int fDiv) const {
    Log(AdvLog, LogCategory::Functions,
        "TDisplayConfigurations::CheckConfiguration, EnergyDecimals=" + std::to_string(energyDecimals) +
            ", VolumeDecimals" + std::to_string(volumeDecimals) + ", EnergyUnit=" + std::to_string(energyUnit) +
            ", FDiv=" + std::to_string(fDiv));
    // The first match wins, so with equal entries the lowest index is returned.
    for (int i = 0; i < Count; ++i) {
        const TDisplayConfiguration& c = Configurations[size_t(i)];
        if (c.EnergyDecimals == energyDecimals && c.VolumeDecimals == volumeDecimals && c.EnergyUnit == energyUnit &&
            c.FDiv == fDiv) {
            Log(AdvLog, LogCategory::Functions,
                "TDisplayConfigurations::CheckConfiguration, config found " + std::to_string(i));
            return i;
        }
    }
    Log(AdvLog, LogCategory::Functions, "TDisplayConfigurations::CheckConfiguration, config not found");
    return -1;
}

int TDisplayConfigurations::CheckFenwiraConfiguration(int volumeDecimals, int fDiv) const {
    Log(AdvLog, LogCategory::Functions,
        "TDisplayConfigurations::CheckFenwiraConfiguration, VolumeDecimals" + std::to_string(volumeDecimals) +
            ", FDiv=" + std::to_string(fDiv));
    for (int i = 0; i < Count; ++i) {
        const TDisplayConfiguration& c = Configurations[size_t(i)];
        // The unit and the energy decimals are not compared, so entries that differ only there all
        // match, and the first of them is returned.
        if (c.VolumeDecimals == volumeDecimals && c.FDiv == fDiv) {
            Log(AdvLog, LogCategory::Functions,
                "TDisplayConfigurations::CheckFenwiraConfiguration, config found " + std::to_string(i));
            return i;
        }
    }
    Log(AdvLog, LogCategory::Functions, "TDisplayConfigurations::CheckFenwiraConfiguration, config not found");
    return -1;
}

// Case-sensitive: "kwh" gives 2.
int TDisplayConfigurations::EnergyUnitCode(const QString& text) {
    if (text == QLatin1String("kWh")) return 0;
    if (text == QLatin1String("MWh")) return 1;
    return 2;
}
