#pragma once
// The range input ("Set minimal value", "Set maximal value") that the colour-bar range commands
// use: two numeric fields with common bounds. The dialog refuses text that is not a number (or
// lies outside the bounds) and keeps itself open with the field marked; the pair rule below then
// decides what is taken.

#include <QDialog>
#include <QString>

#include <string>

class QLineEdit;

namespace kestrane {

struct MinMaxRequest {
    QString caption;
    int kind = 1;      // 0 integer fields, 1 real fields
    int decimals = 1;  // of the real fields as first shown
    bool allowMissing = false; // "*" (or any text that is no number) stands for no value
    double lowBound = 0;  // a bound of 0 is no bound on that side
    double highBound = 0;
};

// Whether a field's text may be taken: a number within the bounds, or anything when missing
// values are allowed.
bool MinMaxFieldValid(const MinMaxRequest &r, const std::string &text);

// The pair rule on the texts as typed. Each field is taken when it parses to a new value (an
// integer field rounded; a real field that does not parse is taken as the missing value when
// missing values are allowed); a taken value is written at once. The result is true when a value
// was taken and the pair stands: a minimum above the maximum is rejected (for reals with a
// missing end only when missing values are not allowed). On false both values are as before.
bool AcceptMinMax(const MinMaxRequest &r, const std::string &minText, const std::string &maxText,
                  double &maximum, double &minimum);

class MinMaxDialog : public QDialog {
    Q_OBJECT

public:
    MinMaxDialog(const MinMaxRequest &request, double maximum, double minimum,
                 QWidget *parent = nullptr);

    QLineEdit *minEdit() const { return m_min; }
    QLineEdit *maxEdit() const { return m_max; }

public Q_SLOTS:
    // OK: refused (the bad field marked and focused) while a field's text cannot be taken.
    void accept() override;

private:
    MinMaxRequest m_request;
    QLineEdit *m_min = nullptr;
    QLineEdit *m_max = nullptr;
};

// Shows the dialog modally and applies the pair rule to its texts on OK. False when cancelled or
// rejected; the values are then unchanged.
bool AskMinMax(const MinMaxRequest &request, double &maximum, double &minimum,
               QWidget *parent = nullptr);

} // namespace kestrane
