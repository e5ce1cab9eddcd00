/*
 * Supplies the name suggestions for the dice: a fixed list, and a random draw from it that avoids
 * repeating the name already in the field.
 */
#include "creator/horse_names.h"

#include "engine/random.h"

const std::vector<std::string>& SuggestedHorseNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Keep entries unique and within HorseNameInput::kMaxLength: a name cut by the field
    // would no longer equal its entry, and the repeat check below would miss it.
    static const std::vector<std::string> names = {
        "Sternchen", "Blitz", "Luna", "Wirbelwind", "Keks", "Krümel", "Schoko", "Zimt", "Honig", "Muffin",
        "Flocke", "Schneeflocke", "Wolke", "Sonnenschein", "Mondschein", "Silberstern", "Goldie", "Kastanie",
        "Haselnuss", "Mandel", "Pünktchen", "Tupfer", "Lotte", "Emma", "Mia", "Lilly", "Bella", "Fritzi",
        "Paul", "Anton", "Oskar", "Bruno", "Rudi", "Willi", "Moritz", "Pepe", "Fiete", "Jette", "Frieda",
        "Greta", "Hanni", "Bonnie", "Rosalie", "Tinka", "Pippa", "Zora", "Nala", "Mila", "Ronja", "Smilla",
        "Kalle", "Lasse", "Finn", "Benno", "Balu", "Sunny", "Fanny", "Hummel", "Biene", "Brummel", "Kuschel",
        "Pummel", "Stupsi", "Wuschel", "Zottel", "Strolch", "Rakete", "Donner", "Sturmwind", "Nebel",
        "Regenbogen", "Kiesel", "Bernstein", "Saphir", "Rubin", "Opal", "Kleeblatt", "Löwenzahn",
        "Gänseblümchen", "Butterblume", "Veilchen", "Lavendel", "Rosine", "Karamell", "Brezel", "Pfefferminz",
        "Apfelstrudel", "Möhrchen", "Hafer", "Heidi", "Cora", "Dina", "Elli", "Jule", "Merle", "Nele", "Polly",
        "Rosi", "Susi", "Trude", "Flöckchen", "Fuchs", "Schnuppe", "Glücksstern", "Abendrot", "Morgentau",
    };
    return names;
}

std::string NextSuggestedHorseName(const std::string& current) {
    const auto& names = SuggestedHorseNames();
    size_t i = static_cast<size_t>(eng::Random::get().range(0, static_cast<int>(names.size())));
    // Another name every tap: never the one already in the field.
    if (names[i] == current) i = (i + 1) % names.size();
    return names[i];
}
