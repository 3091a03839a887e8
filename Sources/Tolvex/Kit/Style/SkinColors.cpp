#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

namespace {

constexpr std::array<std::string_view, skinFieldCount> fieldNames{
    "bg",     "surface",  "sunken",   "elevated",   "line",       "fg",        "muted",
    "subtle", "accent",   "onAccent", "accentSoft", "success",    "danger",    "warning",
    "mark",   "markText", "knobOn",   "glassTint",  "accentText", "dangerText"};

}  // namespace

SkinColors::SkinColors(const SkinTokens& tokens) : SkinColors() {
    for (int i = 0; i < skinFieldCount; ++i) {
        const auto field = static_cast<SkinField>(i);
        this->*member(field) = ns(toneOf(field, tokens));
    }
}

SkinColors::SkinColors()
    : bg(SkinField::bg),
      surface(SkinField::surface),
      sunken(SkinField::sunken),
      elevated(SkinField::elevated),
      line(SkinField::line),
      fg(SkinField::fg),
      muted(SkinField::muted),
      subtle(SkinField::subtle),
      accent(SkinField::accent),
      onAccent(SkinField::onAccent),
      accentSoft(SkinField::accentSoft),
      success(SkinField::success),
      danger(SkinField::danger),
      warning(SkinField::warning),
      mark(SkinField::mark),
      markText(SkinField::markText),
      knobOn(SkinField::knobOn),
      glassTint(SkinField::glassTint),
      accentText(SkinField::accentText),
      dangerText(SkinField::dangerText) {}

const SkinColors SkinColors::aurora(SkinTokens::aurora);
const SkinColors SkinColors::indigo(SkinTokens::indigo);
const SkinColors SkinColors::graphite(SkinTokens::graphite);

const SkinColors& SkinColors::of(Skin skin) {
    switch (skin) {
        case Skin::aurora:
            return aurora;
        case Skin::indigo:
            return indigo;
        case Skin::graphite:
            return graphite;
    }
    return aurora;
}

const SkinColors& SkinColors::current() {
    static const SkinColors late;
    return late;
}

const DynColor& SkinColors::operator[](SkinField field) const { return this->*member(field); }

DynColor SkinColors::*SkinColors::member(SkinField field) {
    static constexpr DynColor SkinColors::*members[] = {
        &SkinColors::bg,     &SkinColors::surface,   &SkinColors::sunken,     &SkinColors::elevated,
        &SkinColors::line,   &SkinColors::fg,        &SkinColors::muted,      &SkinColors::subtle,
        &SkinColors::accent, &SkinColors::onAccent,  &SkinColors::accentSoft, &SkinColors::success,
        &SkinColors::danger, &SkinColors::warning,   &SkinColors::mark,       &SkinColors::markText,
        &SkinColors::knobOn, &SkinColors::glassTint, &SkinColors::accentText, &SkinColors::dangerText};
    return members[static_cast<int>(field)];
}

std::string_view SkinColors::name(SkinField field) { return fieldNames[static_cast<int>(field)]; }

std::optional<DynColor> settingsTabTint(std::string_view tab) {
    for (const auto& tint : settingsTabTints) {
        if (tint.tab == tab) return SkinColors::ns(tint.tone);
    }
    return std::nullopt;
}

}  // namespace tolvex
