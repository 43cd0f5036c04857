#pragma once
// User documents kept in memory: the test sets a document and every watcher of it hears at once;
// role and language writes are recorded (and may be made to fail).

#include "core/auth/user_documents.h"

#include <QHash>
#include <QList>
#include <exception>
#include <map>
#include <memory>

namespace velmorant::testing {

class FakeUserDocuments final : public UserDocuments {
public:
    struct RoleWrite {
        QString uid;
        QString role;
    };
    struct LocaleWrite {
        QString uid;
        QString language;
    };

    Stream<std::optional<QVariantMap>> watch(const QString& uid) override {
        return Stream<std::optional<QVariantMap>>([this, uid](auto onData, auto) {
            const int id = nextId_++;
            watchers_[id] = {uid, onData};
            if (documents_.contains(uid)) onData(documents_.value(uid));
            return Subscription([this, id] { watchers_.erase(id); });
        });
    }

    Task<> mergeRole(QString uid, QString role) override {
        if (failWrites) std::rethrow_exception(failWrites);
        roleWrites.append({uid, role});
        QVariantMap merged = documents_.value(uid).value_or(QVariantMap());
        merged.insert(QStringLiteral("role"), role);
        set(uid, merged);
        co_return;
    }

    Task<> mergeLocale(QString uid, QString language) override {
        if (failWrites) std::rethrow_exception(failWrites);
        localeWrites.append({uid, language});
        QVariantMap merged = documents_.value(uid).value_or(QVariantMap());
        merged.insert(QStringLiteral("locale"), language);
        set(uid, merged);
        co_return;
    }

    // The document of `uid` as the store now holds it (none: it does not exist).
    void set(const QString& uid, std::optional<QVariantMap> document) {
        documents_.insert(uid, document);
        const auto watchers = watchers_;
        for (const auto& [id, watcher] : watchers) {
            if (watcher.first == uid && watchers_.count(id)) watcher.second(document);
        }
    }

    QList<RoleWrite> roleWrites;
    QList<LocaleWrite> localeWrites;
    std::exception_ptr failWrites;

private:
    QHash<QString, std::optional<QVariantMap>> documents_;
    std::map<int, std::pair<QString, Stream<std::optional<QVariantMap>>::OnData>> watchers_;
    int nextId_ = 0;
};

}  // namespace velmorant::testing
