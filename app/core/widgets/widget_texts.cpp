#include "core/widgets/widget_texts.h"

#include <QLocale>
#include <array>

namespace velmorant {
namespace {

struct Translations {
    const char* es;
    const char* en;
    const char* pt;
};

// In the order of WidgetText.
constexpr std::array<Translations, 11> kTexts{{
    {"Reintentar", "Retry", "Tentar novamente"},
    {"Algo salió mal. Inténtalo de nuevo.", "Something went wrong. Please try again.",
     "Algo deu errado. Tente novamente."},
    {"Nada seleccionado", "Nothing selected", "Nada selecionado"},
    {"Elige algo de la lista para verlo aquí.", "Pick something from the list to see it here.",
     "Escolha algo da lista para ver aqui."},
    {"Aceptar", "OK", "OK"},
    {"Cancelar", "Cancel", "Cancelar"},
    {"Cerrar", "Close", "Fechar"},
    {"Seleccionar fecha", "Select date", "Selecionar data"},
    {"Seleccionar hora", "Select time", "Selecionar hora"},
    {"Mes anterior", "Previous month", "Mês anterior"},
    {"Mes siguiente", "Next month", "Próximo mês"},
}};

}  // namespace

QString widgetText(WidgetText key) {
    const Translations& t = kTexts.at(static_cast<size_t>(key));
    switch (QLocale().language()) {
    case QLocale::Spanish: return QString::fromUtf8(t.es);
    case QLocale::Portuguese: return QString::fromUtf8(t.pt);
    default: return QString::fromUtf8(t.en);
    }
}

}  // namespace velmorant
