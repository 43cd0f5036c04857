#pragma once
#include "core/widgets/routed_screen_model.h"
#include "features/vehicles/domain/dealership_preview.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// The owner's link form: the workshop code finds a dealership (its preview), then the plate is
// sent as a link request to it. The preview lives as long as the page; "Edit" drops it, which
// hides the plate field until a new lookup answers. Both buttons wait while the link controller
// is busy, and its errors show as the error snack bar.
class LinkVehicleScreenModel : public RoutedScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
    Q_PROPERTY(QString previewName READ previewName NOTIFY changed)
    Q_PROPERTY(QString previewAddress READ previewAddress NOTIFY changed)
    Q_PROPERTY(QString plateError READ plateError NOTIFY changed)

public:
    // Codes shorter than this are not looked up at all.
    static constexpr int kMinimumCodeLength = 4;

    using RoutedScreenModel::RoutedScreenModel;

    // Whether "Find workshop" looks `code` up: at least 4 characters once trimmed.
    static bool isLookupCode(const QString& code);

    bool busy() const { return busy_; }
    bool hasPreview() const { return preview_.has_value(); }
    const std::optional<DealershipPreview>& preview() const { return preview_; }
    QString previewName() const { return preview_ ? preview_->name : QString(); }
    QString previewAddress() const { return preview_ ? preview_->address.value_or(QString()) : QString(); }
    QString plateError() const { return sentenceFor(plateError_); }

    // {"text", "cursor"} of the code field after an edit: letters and digits only, in capitals.
    Q_INVOKABLE QVariantMap filterCode(const QString& text, int cursor) const;
    // Looks the code up unless it is too short or a preview is shown. Answers whether it started.
    Q_INVOKABLE bool find(const QString& code);
    // Drops the preview; the code field becomes editable again.
    Q_INVOKABLE void edit();
    // Checks the plate; when it passes (and a preview is shown), sends the request. Answers whether
    // it was sent off.
    Q_INVOKABLE bool send(const QString& plate);

signals:
    // The request was filed (its message is shown): the page closes.
    void done();

protected:
    void update(Ref& ref) override;

private:
    Task<> lookUp(QString code);
    Task<> file(DealershipPreview preview, QString plate);

    bool busy_ = false;
    std::optional<DealershipPreview> preview_;
    std::optional<QString> plateError_;
};

}  // namespace velmorant
