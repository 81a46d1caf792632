from shop.orders import Order


class Cart:
    pass
