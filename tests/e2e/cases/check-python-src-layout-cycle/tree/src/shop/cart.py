from shop import orders


class Cart:
    pass
