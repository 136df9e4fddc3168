#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// Where an item stands in its repetitions: the grade of the last practice
// (0 before the first), the days until the next one, the reviews in a row
// that passed, SuperMemo-2's ease factor, when it last changed (UTC ISO
// 8601), and, under the adaptive schedule, the FSRS-6 memory: stability in
// days and difficulty 1-10 (both 0 while none is known). Either schedule
// keeps the next review at lastChange + interval days.
struct Schedule
{
    Q_GADGET
    Q_PROPERTY(qint64 grade MEMBER grade)
    Q_PROPERTY(qint64 interval MEMBER interval)
    Q_PROPERTY(qint64 repetition MEMBER repetition)
    Q_PROPERTY(double ease MEMBER ease)
    Q_PROPERTY(QString lastChange MEMBER lastChange)
    Q_PROPERTY(double stability MEMBER stability)
    Q_PROPERTY(double difficulty MEMBER difficulty)

public:
    qint64 grade = 0;
    qint64 interval = 0;
    qint64 repetition = 0;
    double ease = 2.5;
    QString lastChange;
    double stability = 0;
    double difficulty = 0;

    // Every classic member required: integers whole, the ease a number, the
    // time a string, each read by the key rule of jsonMember; stability and
    // difficulty, which older writers leave out, are 0 when absent. Throws
    // JsonMemberError naming the first that is not as it should be.
    static Schedule fromJson(const QJsonObject &json);

    // The members as writeJson gives them.
    QJsonObject toJson() const;

    // The UTC day the next review falls on, "2024-03-05"; empty when
    // lastChange cannot be read.
    QString due() const;

    // Hands the members to an object writer in wire order:
    // writer.integer(name, value), writer.real(name, value), writer.text(name, value).
    template<typename Writer>
    void writeJson(Writer &writer) const
    {
        writer.integer("grade", grade);
        writer.integer("interval", interval);
        writer.integer("repetition", repetition);
        writer.real("ease", ease);
        writer.text("lastChange", lastChange);
        writer.real("stability", stability);
        writer.real("difficulty", difficulty);
    }

    friend bool operator==(const Schedule &, const Schedule &) = default;
};
