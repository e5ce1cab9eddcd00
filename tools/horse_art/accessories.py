def add_all(art):
    pass
