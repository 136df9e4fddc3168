#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// Where an item stands in its SuperMemo-2 repetitions: the grade of the last
// practice (0 before the first), the days until the next one, the passing
// grades in a row, the ease factor, and when it last changed (UTC ISO 8601).
struct Schedule
{
    Q_GADGET
    Q_PROPERTY(qint64 grade MEMBER grade)
    Q_PROPERTY(qint64 interval MEMBER interval)
    Q_PROPERTY(qint64 repetition MEMBER repetition)
    Q_PROPERTY(double ease MEMBER ease)
    Q_PROPERTY(QString lastChange MEMBER lastChange)

public:
    qint64 grade = 0;
    qint64 interval = 0;
    qint64 repetition = 0;
    double ease = 2.5;
    QString lastChange;

    // Every member required: integers whole, the ease a number, the time a
    // string, each read by the key rule of jsonMember. Throws JsonMemberError
    // naming the first that is not.
    static Schedule fromJson(const QJsonObject &json);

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
    }

    friend bool operator==(const Schedule &, const Schedule &) = default;
};
