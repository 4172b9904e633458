#pragma once
// The advert network's local mediation configuration, handed to the provider unchanged when adverts
// start. The game ships an empty one (no message); a player's settings may give the network's own
// (adMediationConfig), which then takes its place.
class MediationLocalConfig {
public:
    static constexpr const char* CONFIG_JSON_STR = R"({"cypher": 0, "message": ""})";
};
