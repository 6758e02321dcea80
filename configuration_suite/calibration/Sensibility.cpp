/*
 * Builds the fixed table of coefficients and answers lookups by nominal flow and position. FindQp
 * scans the groups in table order and returns a pointer into the table, which stays valid while
 * this object lives. GetSensibility indexes the group it finds and picks one of the two
 * coefficients by the temperature flag.
 */
#include "configuration_suite/calibration/Sensibility.h"

#include "configuration_suite/shell/AdvLog.h"

// Each entry is {Qp, references}. Inside a group, the order is the position callers pass, so
// inserting or reordering an entry shifts every later position in that group.
TSensibility::TSensibility()
    : Table{
          {600,
           {{QStringLiteral("Qp 0.6 L110"), -2.31f, -2.53f},
            {QStringLiteral("Qp 0.6 L130"), -2.3f, -2.49f},
            {QStringLiteral("Qp 0.6 V2 L130 (Qp 1.5 housing)"), -3.48f, -3.56f},
            {QStringLiteral("Qp 0.6 V2 L130 (Qp 1.5 housing)"), -3.44f, -3.54f}}},
          {1500, {{QStringLiteral("Qp 1.5 L110"), -1.36f, -1.4f}, {QStringLiteral("Qp 1.5 L130"), -1.37f, -1.41f}}},
          {2500,
           {{QStringLiteral("Qp 2.5 L130"), -1.48f, -1.67f},
            {QStringLiteral("Qp 2.5 Dn25 L260 G5/4B"), -2.08f, -2.39f}}},
          {3500,
           {{QStringLiteral("Qp 3.5 Dn25 L150 G5/4B"), -1.44f, -1.61f},
            {QStringLiteral("Qp 3.5 Dn25 L260 G5/4B"), -1.46f, -1.66f},
            {QStringLiteral("Qp 3.5 Dn25 L260 F"), -1.44f, -1.64f},
            {QStringLiteral("Qp 3.5 Dn40 L300 F"), -1.45f, -1.62f}}},
          {6000,
           {{QStringLiteral("Qp 6.0 Dn25 L150 G5/4B"), -1.32f, -1.54f},
            {QStringLiteral("Qp 6.0 Dn25 L260 G5/4B"), -1.34f, -1.64f},
            {QStringLiteral("Qp 6.0 Dn25 L260 F"), -1.2742099f, -1.5411563f},
            {QStringLiteral("Qp 6.0 Dn32 L260 G3/2B"), -1.32f, -1.4908142f},
            {QStringLiteral("Qp 6.0 Dn40 L300 F"), -1.3f, -1.466546f},
            {QStringLiteral("Qp 6.0 Dn50 L270 F"), -1.28f, -1.4566164f}}},
          {10000,
           {{QStringLiteral("Qp 10 Dn40 L200 G2B"), -0.9805131f, -1.0810003f},
            {QStringLiteral("Qp 10 Dn40 L300 G2B"), -0.98f, -1.0849537f},
            {QStringLiteral("Qp 10 Dn40 L250 F"), -0.9852452f, -1.6069193f},
            {QStringLiteral("Qp 10 Dn40 L300 F"), -0.98f, -1.0849537f},
            {QStringLiteral("Qp 10 Dn50 L270 F"), -1.38f, -1.5382922f}}},
          {15000,
           {{QStringLiteral("Qp 15 Dn50 L250 F"), -0.94f, -1.0199052f},
            {QStringLiteral("Qp 15 Dn50 L270 F"), -0.94769627f, -1.0359765f}}},
      } {}

const SensibilityArray* TSensibility::FindQp(int32_t qp) const {
    // Linear scan over the seven groups; the first group whose Qp equals the argument wins.
    for (const QpSensibility& group : Table)
        if (group.Qp == qp) return &group.References;
    return nullptr;
}

double TSensibility::GetSensibility(int32_t qp, int32_t position, int32_t temperature) const {
    const SensibilityArray* references = FindQp(qp);
    // An unknown Qp and a position outside the group both end here. For example, Qp 1500 holds two
    // references, so position 2 or -1 logs and returns 0.
    if (references == nullptr || position < 0 || position >= static_cast<int32_t>(references->size())) {
        Log(AdvLog, LogCategory::Errors,
            "TSensibility::GetSensibility: no reference " + std::to_string(position) + " for Qp " +
                std::to_string(qp));
        return 0;
    }
    const RefSensi& reference = (*references)[static_cast<size_t>(position)];
    // Example: Qp 600, position 0 and temperature 1 give Sensi21, about -2.31 once the float is
    // widened to double. Temperature 0 or 2 gives Sensi50, about -2.53.
    return temperature == 1 ? reference.Sensi21 : reference.Sensi50;
}
