/*
 * Holds the fixed table of modes with their labels, grades and icons, and looks entries up by
 * position.
 */
#include "practice.mode.h"

#include "grade.event.h"

const QList<PracticeModeDetail> &practiceModes()
{
    static const QList<PracticeModeDetail> modes{
        {PracticeMode::lookOver, QStringLiteral("Look Over"), 1, QStringLiteral("visibility")},
        {PracticeMode::record, QStringLiteral("Record"), 2, QStringLiteral("mic")},
        {PracticeMode::listen, QStringLiteral("Listen"), int(GradeEvent::listenGrade), QStringLiteral("headset")},
        {PracticeMode::rearrange, QStringLiteral("Rearrange"), 4, QStringLiteral("swap_vert")},
        {PracticeMode::speak, QStringLiteral("Speak"), 5, QStringLiteral("record_voice_over")},
        {PracticeMode::type, QStringLiteral("Type"), 6, QStringLiteral("keyboard")},
    };
    return modes;
}

const PracticeModeDetail &detailOf(PracticeMode mode)
{
    // The enum value is the index, so the table must keep the enum's order: rearrange is 3 and
    // finds the fourth entry, grade 4.
    return practiceModes().at(int(mode));
}
