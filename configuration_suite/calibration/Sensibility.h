#pragma once
// The built-in table of meter bodies (references) per nominal flow Qp, each
// with its low-flow sensitivity coefficient on a bench at 21 °C and at 50 °C.
// A reference is known by its position in its group: the window lists the
// group in table order.
#include <QString>
#include <cstdint>
#include <vector>

struct RefSensi {
    QString Ref;
    float Sensi21;
    float Sensi50;
};
using SensibilityArray = std::vector<RefSensi>;

struct QpSensibility {
    int32_t Qp;
    SensibilityArray References;
};
using Sensibilities = std::vector<QpSensibility>;

class TSensibility {
public:
    TSensibility();

    // The references of the first group of that Qp; null when none.
    const SensibilityArray* FindQp(int32_t qp) const;
    // The coefficient of the reference at the position in the group of the
    // Qp: Sensi21 for temperature 1, Sensi50 for any other. 0 with an
    // "Errors" line when the table has no such reference.
    double GetSensibility(int32_t qp, int32_t position, int32_t temperature) const;

private:
    Sensibilities Table;
};
