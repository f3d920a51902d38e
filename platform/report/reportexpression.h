#pragma once
// The texts of template objects: literal text with [expression] parts. An expression is a
// quoted text ('a''b'), a number, a field of a dataset (dataset."FIELD"), a name (ver1, Page)
// or a call name(arg, ...); "|format" after it formats the value ([ds."JE"|0.00]).
// "[[" writes a literal "[".
#include <QString>
#include <QVariant>
#include <QVector>

namespace qrn::report {

struct Expr {
    enum class Kind { Literal, Field, Name, Call };
    Kind kind = Kind::Literal;
    QVariant literal;
    QString dataset;  // Field
    QString field;    // Field
    QString name;     // Name, Call
    QVector<Expr> args;
};

struct TextPart {
    QString literal;  // text written as it stands (when isExpr is false)
    bool isExpr = false;
    Expr expr;
    QString format;
};

// Splits text into parts. False with *error when a bracket is not closed or an expression
// does not parse.
bool parseText(const QString& text, QVector<TextPart>* parts, QString* error);

// One expression (the inside of a bracket, without a format).
bool parseExpression(const QString& text, Expr* out, QString* error);

// Evaluation: the report supplies fields, names and calls; calls get their arguments
// unevaluated so that aggregates can read the field they name.
class ExprContext {
  public:
    virtual ~ExprContext() = default;
    virtual QVariant field(const QString& dataset, const QString& field) = 0;
    virtual QVariant name(const QString& name) = 0;
    virtual QVariant call(const QString& name, const QVector<Expr>& args) = 0;
};

QVariant evaluate(const Expr& e, ExprContext& ctx);

// The value as printed: numbers in their shortest form, dates as yyyy-MM-dd (with the time
// when it is not midnight). A format applies to numbers (and texts that read as numbers) as a
// pattern of 0, #, "," and "." ("#,##0.00"), and to dates as a date pattern (yyyy-MM-dd).
QString displayText(const QVariant& v, const QString& format = QString());

}  // namespace qrn::report
