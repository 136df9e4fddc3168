#pragma once

#include <QList>
#include <QString>

// The six practice modes, in the order of the mode list. The grade is what
// completing the mode passes to the SuperMemo-2 step.
enum class PracticeMode { lookOver, record, listen, rearrange, speak, type };

struct PracticeModeDetail
{
    PracticeMode mode;
    QString label;
    int grade;
    QString icon; // Material Icons ligature name
};

const QList<PracticeModeDetail> &practiceModes();
const PracticeModeDetail &detailOf(PracticeMode mode);
